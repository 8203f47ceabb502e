#pragma once

#include <memory>
#include <vector>

#include "runtime/engine/ClockFrameSource.h"
#include "runtime/engine/FrameSource.h"

namespace rn {

// Frames from the process's display: on a desktop, the frames it draws (its frame clock); headless,
// where no frames are drawn, ClockFrameSource's steady 60 a second. The display is asked on the
// main thread, where its frames arrive; the requests made before one frame share it, and the
// display ticks only while a request waits.
class DisplayFrameSource final : public FrameSource,
                                 public std::enable_shared_from_this<DisplayFrameSource> {
 public:
  void requestFrame(FrameCallback onFrame) override;

 private:
  void requestOnMain(FrameCallback onFrame);
  void frameDidTick(dispatch::TimePoint frameTime);

  ClockFrameSource clockFrames_;
  // Main thread only.
  std::vector<FrameCallback> waiting_;
  std::shared_ptr<unsigned> observer_;  // the display's identifier while a request waits
};

}  // namespace rn
