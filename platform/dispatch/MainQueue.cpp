#include "platform/dispatch/MainQueue.h"

#include "platform/foundation/NSThread.h"

namespace dispatch {

MainQueue::MainQueue() : DispatchQueue("com.apple.main-thread"), loop_("com.apple.main-thread") {}

MainQueue& MainQueue::shared() {
  // Never destroyed: tasks may be submitted to the main queue until the process ends.
  static MainQueue* queue = new MainQueue();
  return *queue;
}

bool MainQueue::isCurrent() const { return NSThread::isMainThread(); }

}  // namespace dispatch
