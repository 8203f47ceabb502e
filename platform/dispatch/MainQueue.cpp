/*
 * Implements the main queue on top of one RunLoop. Every submission is queued in the loop first,
 * and then the installed driver, if any, is woken while driverMutex_ is held. Holding the lock
 * means setDriver cannot return while a submitting thread is still calling the former driver.
 * stop() goes to the driver when one is installed and to the loop otherwise.
 */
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
  std::lock_guard lock(driverMutex_);
  if (driver_ != nullptr) driver_->wake();
}

void MainQueue::asyncAt(TimePoint when, Task task) {
  loop_.postAt(when, std::move(task));
  std::lock_guard lock(driverMutex_);
  if (driver_ != nullptr) driver_->wake();
}

void MainQueue::stop() {
  std::lock_guard lock(driverMutex_);
  if (driver_ != nullptr) {
    driver_->stop();
  } else {
    loop_.stop();
  }
}

void MainQueue::setDriver(Driver* driver) {
  std::lock_guard lock(driverMutex_);
  driver_ = driver;
}

// Tied to the main thread itself, not to whether the loop or a driver is currently serving.
bool MainQueue::isCurrent() const { return NSThread::isMainThread(); }

}  // namespace dispatch
