#include "platform/dispatch/SerialQueue.h"

#include <pthread.h>

#include "platform/dispatch/MainQueue.h"

namespace dispatch {
namespace {
thread_local const SerialQueue* runningQueue = nullptr;
}

SerialQueue::SerialQueue(std::string label) : DispatchQueue(label), loop_(std::move(label)) {
  thread_ = std::thread([this] {
    runningQueue = this;
    pthread_setname_np(pthread_self(), this->label().substr(0, 15).c_str());
    loop_.runUntilStopped();
    runningQueue = nullptr;
    threadEnded_.store(true, std::memory_order_release);
    // A shutDown() on the main thread may be serving the main queue until this thread ends.
    MainQueue::shared().loop().wake();
  });
}

SerialQueue::~SerialQueue() {
  if (!thread_.joinable()) return;  // shut down already
  loop_.stopWhenIdle();
  thread_.join();
}

void SerialQueue::async(Task task) {
  if (isShutDown()) return;
  loop_.post(std::move(task));
}

void SerialQueue::asyncAt(TimePoint when, Task task) {
  if (isShutDown()) return;
  loop_.postAt(when, std::move(task));
}

bool SerialQueue::isCurrent() const { return runningQueue == this; }

void SerialQueue::shutDown() {
  if (shutDown_.exchange(true, std::memory_order_acq_rel) || !thread_.joinable()) return;
  loop_.stop();
  auto& mainQueue = MainQueue::shared();
  if (mainQueue.isCurrent()) {
    mainQueue.loop().runUntil([this] { return threadEnded_.load(std::memory_order_acquire); });
  }
  thread_.join();
  // Dropped here, on the caller's thread, now that nothing runs them: a task posted between the
  // check in async() and the stop lands here too.
  loop_.discardAll();
}

}  // namespace dispatch
