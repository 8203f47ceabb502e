#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "platform/dispatch/Clock.h"

namespace dispatch {

using Task = std::function<void()>;

// A task list served by one thread at a time. Immediate tasks run in submission order. A delayed
// task joins the end of that order once its due time has come on the dispatch clock; delayed
// tasks become due in order of due time, then of submission.
//
// Producers may post from any thread. The serving thread runs tasks with runReady() (non-blocking,
// for loops driven by a test) or runUntilStopped() (blocking). A task that throws is reported
// with NSLog and the loop goes on.
class RunLoop {
 public:
  // Told how long each task ran, for measurements (how long the main thread is kept busy).
  class TaskObserver {
   public:
    virtual ~TaskObserver() = default;
    // On the serving thread, right before the task starts; lets an observer take measures of its
    // own (the thread's CPU time, say) around it.
    virtual void willRunTask() {}
    // On the serving thread, right after the task returned (or threw): its time on the steady
    // clock, which counts the time the thread was preempted as well.
    virtual void didRunTask(std::chrono::steady_clock::duration duration) = 0;
  };

  explicit RunLoop(std::string label);
  RunLoop(const RunLoop&) = delete;
  RunLoop& operator=(const RunLoop&) = delete;

  const std::string& label() const { return label_; }

  void post(Task task);
  void postAt(TimePoint due, Task task);

  // Runs one task that is ready now; false when there was none.
  bool runOneReady();
  // Runs tasks while any is ready now, including those that running tasks post. Returns how many
  // ran.
  std::size_t runReady();
  // Serves tasks, waiting for work, until stop() is called or, after stopWhenIdle(), no task is
  // ready. Delayed tasks that are not yet due when it returns stay queued.
  void runUntilStopped();
  void stop();
  void stopWhenIdle();
  // Blocks until a task is ready, the deadline (on the steady clock) passes or the loop is woken.
  void waitForReadyTask(std::chrono::steady_clock::time_point deadline);
  // Wakes a waiting loop so that it looks at the clock again (after a manual clock moved), and
  // runUntil() to ask its question again.
  void wake();
  // Serves tasks, waiting for work, until done() answers true. done() is asked before each task
  // and each time the loop is woken, with the loop's lock held (so it must not post here): whoever
  // makes it true calls wake() afterwards. stop() does not end it (the process's end waits this
  // way for threads that may be waiting for the main thread).
  void runUntil(const std::function<bool()>& done);

  std::size_t pendingCount() const;  // immediate and delayed
  std::optional<TimePoint> nextDueTime() const;
  // Drops every queued task (for tests that end with work left over).
  void discardAll();

  // Off (null) by default, and then tasks are not timed at all. The loop does not own the
  // observer. Set or clear it from any thread; after clearing it from another thread than the
  // serving one, a task that was already running may still report to the old observer, so clear
  // it on the serving thread (or while nothing is served) before the observer goes.
  void setTaskObserver(TaskObserver* observer) {
    taskObserver_.store(observer, std::memory_order_release);
  }

 private:
  using DelayedKey = std::pair<TimePoint, std::uint64_t>;

  // Moves delayed tasks whose time has come to the end of the ready list. Caller holds mutex_.
  void promoteDueTasksLocked();
  void runTask(Task& task);

  const std::string label_;
  mutable std::mutex mutex_;
  std::condition_variable wakeUp_;
  std::deque<Task> ready_;
  std::map<DelayedKey, Task> delayed_;
  std::uint64_t nextSequence_ = 0;
  bool stopRequested_ = false;
  bool stopWhenIdle_ = false;
  std::atomic<TaskObserver*> taskObserver_{nullptr};
};

}  // namespace dispatch
