#pragma once

#include <thread>

#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/RunLoop.h"

namespace dispatch {

// A queue with a thread of its own: tasks run one at a time, in order, off the main thread.
// Destroying the queue runs the tasks already submitted, then ends its thread; delayed tasks that
// are not due by then are dropped.
class SerialQueue final : public DispatchQueue {
 public:
  explicit SerialQueue(std::string label);
  ~SerialQueue() override;

  void async(Task task) override { loop_.post(std::move(task)); }
  void asyncAt(TimePoint when, Task task) override { loop_.postAt(when, std::move(task)); }
  bool isCurrent() const override;
  std::size_t pendingCount() const { return loop_.pendingCount(); }
  // Wakes the queue's thread to look at the clock again (after a manual clock moved).
  void wake() { loop_.wake(); }

 private:
  RunLoop loop_;
  std::thread thread_;
};

}  // namespace dispatch
