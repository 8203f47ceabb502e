/*
 * Paces frames from the display on the main thread, falling back to ClockFrameSource when the
 * display is not shown. Requests gather in waiting_ until the single frame tick observer fires
 * once, and then all of them get that frame's time.
 */
#include "runtime/engine/DisplayFrameSource.h"

#include "platform/dispatch/Dispatch.h"
#include "platform/display/Display.h"

namespace rn {

void DisplayFrameSource::requestFrame(FrameCallback onFrame) {
  // Every read and write of waiting_ and observer_ happens on the main thread. shared_from_this
  // keeps the source alive until the hop runs, which requires the source to be owned by a
  // shared_ptr.
  dispatch_get_main_queue()->async(
      [self = shared_from_this(), onFrame = std::move(onFrame)]() mutable {
        self->requestOnMain(std::move(onFrame));
      });
}

void DisplayFrameSource::requestOnMain(FrameCallback onFrame) {
  display::Display& display = display::currentDisplay();
  if (!display.isShownToAPerson()) {
    clockFrames_.requestFrame(std::move(onFrame));
    return;
  }
  waiting_.push_back(std::move(onFrame));
  // An observer is already registered, so this request joins the pending frame.
  if (observer_) return;
  // The holder exists before the observer is added so the lambda can capture it; the identifier is
  // written into it only after addFrameTickObserver returns.
  observer_ = std::make_shared<unsigned>(0);
  *observer_ = display.addFrameTickObserver(
      [weak = weak_from_this(), observer = observer_](dispatch::TimePoint frameTime) {
        if (auto self = weak.lock()) {
          self->frameDidTick(frameTime);
        } else {
          // The runtime went while a frame was asked for: the display need not tick for it.
          display::currentDisplay().removeFrameTickObserver(*observer);
        }
      });
}

void DisplayFrameSource::frameDidTick(dispatch::TimePoint frameTime) {
  // The observer is removed on the first tick, so the display ticks again only when a new request
  // registers one.
  display::currentDisplay().removeFrameTickObserver(*observer_);
  observer_.reset();
  // The list is taken out before any callback runs, so requests arriving during delivery wait for
  // the next frame. The clear after the move leaves waiting_ certainly empty.
  std::vector<FrameCallback> frame = std::move(waiting_);
  waiting_.clear();
  for (FrameCallback& onFrame : frame) onFrame(frameTime);
}

}  // namespace rn
