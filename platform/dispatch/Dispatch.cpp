/*
 * Maps the dispatch-style free functions onto the queue classes. The queue getters return the two
 * process-lifetime singletons, submissions forward to the queue's virtuals, and times are plain
 * nanosecond counts on the dispatch clock.
 */
#include "platform/dispatch/Dispatch.h"

#include "platform/dispatch/Clock.h"
#include "platform/dispatch/ConcurrentQueue.h"
#include "platform/dispatch/MainQueue.h"

dispatch_queue_t dispatch_get_main_queue() { return &dispatch::MainQueue::shared(); }

dispatch_queue_t dispatch_get_global_queue(long, unsigned long) {
  return &dispatch::ConcurrentQueue::global();
}

void dispatch_async(dispatch_queue_t queue, dispatch_block_t block) {
  queue->async(std::move(block));
}

void dispatch_sync(dispatch_queue_t queue, const dispatch_block_t& block) { queue->sync(block); }

dispatch_time_t dispatch_time(dispatch_time_t when, std::int64_t delta) {
  const auto base =
      when == DISPATCH_TIME_NOW
          ? static_cast<std::int64_t>(dispatch::clock().now().time_since_epoch().count())
          : static_cast<std::int64_t>(when);
  // Example: with the clock at 5'000 and delta -8'000, the sum is -3'000, which clamps to 0. 0 is
  // DISPATCH_TIME_NOW, so dispatch_after treats it as the present.
  const std::int64_t result = base + delta;
  return result < 0 ? 0 : static_cast<dispatch_time_t>(result);
}

void dispatch_after(dispatch_time_t when, dispatch_queue_t queue, dispatch_block_t block) {
  // A nonzero time is read as nanoseconds since the clock's epoch, the same scale that
  // dispatch_time produces from clock().now().
  const dispatch::TimePoint due =
      when == DISPATCH_TIME_NOW
          ? dispatch::clock().now()
          : dispatch::TimePoint(dispatch::Duration(static_cast<std::int64_t>(when)));
  queue->asyncAt(due, std::move(block));
}
