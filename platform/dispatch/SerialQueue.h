#pragma once

#include <atomic>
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

  // Dropped unrun once the queue has been shut down.
  void async(Task task) override;
  void asyncAt(TimePoint when, Task task) override;
  bool isCurrent() const override;
  std::size_t pendingCount() const { return loop_.pendingCount(); }
  // Wakes the queue's thread to look at the clock again (after a manual clock moved).
  void wake() { loop_.wake(); }

  // Ends the queue for good, for the end of the process: the task that is running finishes, the
  // tasks waiting (immediate and delayed) are dropped unrun, later ones are refused, and the
  // queue's thread ends. Returns once it has. Called on the main thread, it serves the main queue
  // meanwhile, since the running task may be waiting for the main thread. Not from the queue's own
  // thread. Further calls do nothing.
  void shutDown();
  bool isShutDown() const { return shutDown_.load(std::memory_order_acquire); }

 private:
  RunLoop loop_;
  std::atomic<bool> shutDown_{false};
  std::atomic<bool> threadEnded_{false};
  std::thread thread_;
};

}  // namespace dispatch
