#include "platform/dispatch/ConcurrentQueue.h"

#include <exception>

#include "platform/dispatch/MainQueue.h"
#include "platform/foundation/NSLog.h"

namespace dispatch {
namespace {
thread_local const ConcurrentQueue* runningQueue = nullptr;
}

ConcurrentQueue::ConcurrentQueue(std::string label, unsigned threadCount)
    : DispatchQueue(std::move(label)) {
  threads_.reserve(threadCount);
  liveWorkers_ = threadCount;
  for (unsigned i = 0; i < threadCount; ++i) threads_.emplace_back([this] { work(); });
}

ConcurrentQueue::~ConcurrentQueue() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wakeUp_.notify_all();
  for (auto& thread : threads_) {
    if (thread.joinable()) thread.join();
  }
}

void ConcurrentQueue::shutDown() {
  std::deque<Task> dropped;
  {
    std::lock_guard lock(mutex_);
    if (shutDown_) return;
    shutDown_ = true;
    stopping_ = true;
    dropped.swap(tasks_);
  }
  wakeUp_.notify_all();
  dropped.clear();  // their captures go here, on the caller's thread, outside the lock
  auto& mainQueue = MainQueue::shared();
  if (mainQueue.isCurrent()) {
    mainQueue.loop().runUntil([this] {
      std::lock_guard lock(mutex_);
      return liveWorkers_ == 0;
    });
  }
  for (auto& thread : threads_) thread.join();
}

ConcurrentQueue& ConcurrentQueue::global() {
  // Never destroyed: completions may be delivered until the process ends.
  static ConcurrentQueue* queue = new ConcurrentQueue("com.apple.root.default-qos", 4);
  return *queue;
}

void ConcurrentQueue::async(Task task) {
  {
    std::lock_guard lock(mutex_);
    if (shutDown_) return;  // the task goes with this frame, outside the lock
    tasks_.push_back(std::move(task));
  }
  wakeUp_.notify_one();
}

void ConcurrentQueue::asyncAt(TimePoint when, Task task) {
  // The main queue keeps the time; the task hops here when it is due.
  MainQueue::shared().asyncAt(when,
                              [this, task = std::move(task)]() mutable { async(std::move(task)); });
}

bool ConcurrentQueue::isCurrent() const { return runningQueue == this; }

std::size_t ConcurrentQueue::pendingCount() const {
  std::lock_guard lock(mutex_);
  return tasks_.size() + running_;
}

void ConcurrentQueue::work() {
  runningQueue = this;
  std::unique_lock lock(mutex_);
  for (;;) {
    wakeUp_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
    if (tasks_.empty()) {  // stopping, and nothing left
      --liveWorkers_;
      lock.unlock();
      // A shutDown() on the main thread may be serving the main queue until the workers end.
      MainQueue::shared().loop().wake();
      return;
    }
    Task task = std::move(tasks_.front());
    tasks_.pop_front();
    ++running_;
    lock.unlock();
    try {
      task();
    } catch (const std::exception& error) {
      NSLog("Uncaught exception in a task on queue " + label() + ": " + error.what());
    } catch (...) {
      NSLog("Uncaught exception in a task on queue " + label());
    }
    task = nullptr;
    lock.lock();
    --running_;
  }
}

}  // namespace dispatch
