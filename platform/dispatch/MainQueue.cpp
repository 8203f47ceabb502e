#include "platform/dispatch/MainQueue.h"

#include "platform/foundation/NSThread.h"

namespace dispatch {

MainQueue::MainQueue() : DispatchQueue("com.apple.main-thread"), loop_("com.apple.main-thread") {}

MainQueue& MainQueue::shared() {
  // Never destroyed: tasks may be submitted to the main queue until the process ends.
  static MainQueue* queue = new MainQueue();
  return *queue;
}

void MainQueue::async(Task task) {
  loop_.post(std::move(task));
  if (Driver* driver = driver_.load(std::memory_order_acquire)) driver->wake();
}

void MainQueue::asyncAt(TimePoint when, Task task) {
  loop_.postAt(when, std::move(task));
  if (Driver* driver = driver_.load(std::memory_order_acquire)) driver->wake();
}

void MainQueue::stop() {
  if (Driver* driver = driver_.load(std::memory_order_acquire)) {
    driver->stop();
  } else {
    loop_.stop();
  }
}

bool MainQueue::isCurrent() const { return NSThread::isMainThread(); }

}  // namespace dispatch
