#pragma once

#include "platform/display/Display.h"

namespace display {

// No screen: scenes get no windows and nothing is drawn until asked for (a screenshot, drawn
// offscreen with the same renderer as the desktop). The main queue serves itself.
class HeadlessDisplay final : public Display {
 public:
  bool isShownToAPerson() const override { return false; }
  std::optional<CGSize> mainScreenSize() const override { return std::nullopt; }
  void sceneDidConnect(const std::shared_ptr<UIWindowScene>&) override {}
  void sceneDidDisconnect(const UIWindowScene&) override {}
  void sceneSizeRestrictionsDidChange(const UIWindowScene&) override {}
  void setNeedsDisplay() override {}
  void animateUntil(dispatch::TimePoint) override {}
  unsigned addFrameTickObserver(FrameTick) override { return 0; }
  void removeFrameTickObserver(unsigned) override {}
  void addControlCommands(ControlCommandTable& commands) override;
  void runMainLoop(dispatch::MainQueue& queue) override { queue.run(); }
};

}  // namespace display
