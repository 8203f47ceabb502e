#include "platform/dispatch/DispatchQueue.h"

#include <condition_variable>
#include <cstdlib>
#include <exception>
#include <memory>
#include <mutex>

#include "platform/foundation/NSLog.h"

namespace dispatch {

void crashOnSyncToCurrentQueue(const std::string& label) {
  NSLog(
      "BUG IN CLIENT OF LIBDISPATCH: dispatch_sync called on queue already owned by current "
      "thread (" +
      label + ")");
  std::abort();
}

void DispatchQueue::sync(const Task& task) {
  if (isCurrent()) crashOnSyncToCurrentQueue(label_);
  // Signalled when the last copy of the queued task goes: after it has run, or when a queue that
  // has been shut down drops it unrun. Either way the caller is not left waiting.
  struct Completion {
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    std::exception_ptr failure;
  };
  struct Signal {
    explicit Signal(std::shared_ptr<Completion> c) : completion(std::move(c)) {}
    Signal(const Signal&) = delete;
    Signal& operator=(const Signal&) = delete;
    std::shared_ptr<Completion> completion;
    ~Signal() {
      std::lock_guard lock(completion->mutex);
      completion->finished = true;
      completion->done.notify_one();
    }
  };
  auto completion = std::make_shared<Completion>();
  auto signal = std::make_shared<Signal>(completion);
  async([&task, signal = std::move(signal)] {
    try {
      task();
    } catch (...) {
      signal->completion->failure = std::current_exception();
    }
  });
  std::unique_lock lock(completion->mutex);
  completion->done.wait(lock, [&] { return completion->finished; });
  if (completion->failure) std::rethrow_exception(completion->failure);
}

}  // namespace dispatch
