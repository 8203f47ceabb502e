#include "platform/dispatch/SerialQueue.h"

#include <pthread.h>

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
  });
}

SerialQueue::~SerialQueue() {
  loop_.stopWhenIdle();
  thread_.join();
}

bool SerialQueue::isCurrent() const { return runningQueue == this; }

}  // namespace dispatch
