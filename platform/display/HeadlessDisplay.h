#pragma once

#include "platform/display/NoDisplay.h"

namespace display {

// No screen: scenes get no windows and nothing is drawn until asked for (a screenshot, drawn
// offscreen with the same renderer as the desktop). The main queue serves itself.
class HeadlessDisplay final : public NoDisplay {
 public:
  // The screenshot, drawn offscreen on request.
  void addControlCommands(ControlCommandTable& commands) override;
};

}  // namespace display
