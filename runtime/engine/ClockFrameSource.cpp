/*
 * Schedules each requested frame on the main queue at the next whole frame interval of the
 * dispatch clock.
 */
#include "runtime/engine/ClockFrameSource.h"

#include "platform/dispatch/Dispatch.h"

namespace rn {

void ClockFrameSource::requestFrame(FrameCallback onFrame) {
  const dispatch::TimePoint now = dispatch::clock().now();
  // With an interval of 16,666,666 ns and now at 40,000,000 ns, ticks is 2 + 1 = 3, so the frame
  // falls at 49,999,998 ns. A time already on a multiple moves to the next one.
  const auto ticks = now.time_since_epoch() / kFrameInterval + 1;
  const dispatch::TimePoint frameTime(ticks * kFrameInterval);
  dispatch_get_main_queue()->asyncAt(
      frameTime, [onFrame = std::move(onFrame), frameTime] { onFrame(frameTime); });
}

}  // namespace rn
