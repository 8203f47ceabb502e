#pragma once

#include <functional>

#include "platform/dispatch/Clock.h"

namespace rn {

// What paces requestAnimationFrame: a display's frame clock, or a steady tick without one.
//
// requestFrame may be called from any thread. It calls the callback once, at the next frame, with
// that frame's time on the dispatch clock, on whatever thread the source delivers frames on (the
// runtime moves the frame to the JavaScript thread). Requests made before one frame share it.
class FrameSource {
 public:
  using FrameCallback = std::function<void(dispatch::TimePoint frameTime)>;
  virtual ~FrameSource() = default;
  virtual void requestFrame(FrameCallback onFrame) = 0;
};

}  // namespace rn
