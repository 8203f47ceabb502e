/*
 * Implements the run loop as two lists under one mutex and one condition variable. Immediate tasks
 * sit in a deque, and delayed tasks sit in a map keyed by due time and sequence. Every serving
 * path first moves due delayed tasks to the end of the deque. It then pops one task and runs it
 * with the lock released, so a task may post to its own loop. runUntilStopped and runUntil wait
 * the same way. On a real clock they use a timed wait until the earliest due time. On a manual
 * clock they wait without a limit, since only a post or wake() can make progress.
 */
#include "platform/dispatch/RunLoop.h"

#include <exception>

#include "platform/foundation/NSLog.h"

namespace dispatch {

RunLoop::RunLoop(std::string label) : label_(std::move(label)) {}

void RunLoop::post(Task task) {
  {
    std::lock_guard lock(mutex_);
    ready_.push_back(std::move(task));
  }
  wakeUp_.notify_one();
}

void RunLoop::postAt(TimePoint due, Task task) {
  {
    std::lock_guard lock(mutex_);
    // The sequence number breaks ties: two tasks due at the same time become ready in the order
    // they were posted.
    delayed_.emplace(DelayedKey{due, nextSequence_++}, std::move(task));
  }
  wakeUp_.notify_one();
}

void RunLoop::promoteDueTasksLocked() {
  if (delayed_.empty()) return;
  const TimePoint now = clock().now();
  // The map is sorted by due time, then sequence, so the scan stops at the first task not yet due.
  // Example: keys (10,0), (20,1), (10,2) at now 15 move (10,0) and then (10,2).
  while (!delayed_.empty() && delayed_.begin()->first.first <= now) {
    auto node = delayed_.extract(delayed_.begin());
    ready_.push_back(std::move(node.mapped()));
  }
}

void RunLoop::runTask(Task& task) {
  TaskObserver* const observer = taskObserver_.load(std::memory_order_acquire);
  if (observer != nullptr) observer->willRunTask();
  // The observer is loaded once per task, so willRunTask and didRunTask reach the same observer
  // even if it is swapped mid-task. The steady clock is read only when an observer exists.
  const auto start = observer != nullptr ? std::chrono::steady_clock::now()
                                         : std::chrono::steady_clock::time_point();
  try {
    task();
  } catch (const std::exception& error) {
    NSLog("Uncaught exception in a task on queue " + label_ + ": " + error.what());
  } catch (...) {
    NSLog("Uncaught exception in a task on queue " + label_);
  }
  // Also reached after a task that threw, since both catch clauses swallow the exception.
  if (observer != nullptr) observer->didRunTask(std::chrono::steady_clock::now() - start);
}

bool RunLoop::runOneReady() {
  Task task;
  {
    std::lock_guard lock(mutex_);
    promoteDueTasksLocked();
    if (ready_.empty()) return false;
    task = std::move(ready_.front());
    ready_.pop_front();
  }
  runTask(task);
  return true;
}

std::size_t RunLoop::runReady() {
  std::size_t ran = 0;
  while (runOneReady()) ++ran;
  return ran;
}

void RunLoop::runUntilStopped() {
  for (;;) {
    Task task;
    {
      std::unique_lock lock(mutex_);
      for (;;) {
        // A stop is checked before the ready list, so it ends the loop even with ready tasks left.
        // The flag is cleared so that a later run starts fresh.
        if (stopRequested_) {
          stopRequested_ = false;
          return;
        }
        promoteDueTasksLocked();
        if (!ready_.empty()) break;
        // Checked only once nothing is ready, so tasks already posted run first. Delayed tasks not
        // yet due stay queued.
        if (stopWhenIdle_) {
          stopWhenIdle_ = false;
          return;
        }
        // A manual clock does not move by waiting, so a timed wait would only spin. The loop waits
        // for a post or wake() instead.
        if (!delayed_.empty() && !clock().isManual()) {
          const auto wait = delayed_.begin()->first.first - clock().now();
          // The wait may end early on a post, a wake or a spurious wakeup. The inner loop then
          // checks stop, due tasks and idleness again.
          wakeUp_.wait_for(lock, wait);
        } else {
          wakeUp_.wait(lock);
        }
      }
      task = std::move(ready_.front());
      ready_.pop_front();
    }
    runTask(task);
  }
}

void RunLoop::runUntil(const std::function<bool()>& done) {
  for (;;) {
    Task task;
    {
      std::unique_lock lock(mutex_);
      for (;;) {
        // done() is asked with mutex_ held, before each task and after each wakeup.
        if (done()) return;
        promoteDueTasksLocked();
        if (!ready_.empty()) break;
        if (!delayed_.empty() && !clock().isManual()) {
          wakeUp_.wait_for(lock, delayed_.begin()->first.first - clock().now());
        } else {
          wakeUp_.wait(lock);
        }
      }
      task = std::move(ready_.front());
      ready_.pop_front();
    }
    runTask(task);
  }
}

void RunLoop::stop() {
  {
    std::lock_guard lock(mutex_);
    stopRequested_ = true;
  }
  wakeUp_.notify_all();
}

void RunLoop::stopWhenIdle() {
  {
    std::lock_guard lock(mutex_);
    stopWhenIdle_ = true;
  }
  wakeUp_.notify_all();
}

void RunLoop::waitForReadyTask(std::chrono::steady_clock::time_point deadline) {
  std::unique_lock lock(mutex_);
  // The predicate also promotes due delayed tasks, so a task that comes due is noticed on any
  // wakeup. A stop request ends the wait as well.
  wakeUp_.wait_until(lock, deadline, [this] {
    promoteDueTasksLocked();
    return !ready_.empty() || stopRequested_;
  });
}

void RunLoop::wake() {
  // Taken, however briefly, so that the wake falls either before the serving thread looks at the
  // clock (it then sees the clock's new time) or after it has begun to wait (it is then woken);
  // never in between, where it would be lost.
  { std::lock_guard lock(mutex_); }
  wakeUp_.notify_all();
}

std::size_t RunLoop::pendingCount() const {
  std::lock_guard lock(mutex_);
  return ready_.size() + delayed_.size();
}

std::optional<TimePoint> RunLoop::nextDueTime() const {
  std::lock_guard lock(mutex_);
  // A ready task counts as due at the current clock time.
  if (!ready_.empty()) return clock().now();
  if (delayed_.empty()) return std::nullopt;
  return delayed_.begin()->first.first;
}

void RunLoop::discardAll() {
  std::deque<Task> ready;
  std::map<DelayedKey, Task> delayed;
  {
    std::lock_guard lock(mutex_);
    // After the swaps the loop's lists are empty, so a task posted while the old tasks are
    // destroyed lands in the fresh lists.
    ready.swap(ready_);
    delayed.swap(delayed_);
  }
  // Destroyed outside the lock: a task's captures may post again when they go.
}

}  // namespace dispatch
