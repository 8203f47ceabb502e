#pragma once

#include "runtime/engine/FrameSource.h"

namespace rn {

// Frames without a display: 60 a second on the dispatch clock, delivered on the main queue as a
// display's frame clock delivers them. A frame falls on the next whole multiple of the interval
// after the request, so frames keep a steady phase however late they are asked for.
class ClockFrameSource final : public FrameSource {
 public:
  static constexpr dispatch::Duration kFrameInterval{1'000'000'000 / 60};

  void requestFrame(FrameCallback onFrame) override;
};

}  // namespace rn
