#include "platform/dispatch/DispatchQueue.h"

#include <condition_variable>
#include <cstdlib>
#include <exception>
#include <mutex>

#include "platform/foundation/NSLog.h"

namespace dispatch {

void crashOnSyncToCurrentQueue(const std::string& label) {
  NSLog("BUG IN CLIENT OF LIBDISPATCH: dispatch_sync called on queue already owned by current "
        "thread (" + label + ")");
  std::abort();
}

void DispatchQueue::sync(const Task& task) {
  if (isCurrent()) crashOnSyncToCurrentQueue(label_);
  std::mutex mutex;
  std::condition_variable done;
  bool finished = false;
  std::exception_ptr failure;
  async([&] {
    try {
      task();
    } catch (...) {
      failure = std::current_exception();
    }
    std::lock_guard lock(mutex);
    finished = true;
    done.notify_one();
  });
  std::unique_lock lock(mutex);
  done.wait(lock, [&] { return finished; });
  if (failure) std::rethrow_exception(failure);
}

}  // namespace dispatch
