#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/dispatch/DispatchQueue.h"

namespace dispatch {

// A small pool of worker threads that run tasks as they come, several at a time, in no promised
// order. The global queue of the process is one of these; it is used for completions that the
// platform delivers off the caller's thread.
class ConcurrentQueue final : public DispatchQueue {
 public:
  ConcurrentQueue(std::string label, unsigned threadCount);
  ~ConcurrentQueue() override;

  static ConcurrentQueue& global();

  // Dropped unrun once the queue has been shut down.
  void async(Task task) override;
  void asyncAt(TimePoint when, Task task) override;
  bool isCurrent() const override;
  // Tasks submitted and not yet finished.
  std::size_t pendingCount() const;

  // Ends the queue for good, for the end of the process: running tasks finish, waiting ones are
  // dropped unrun, later ones are refused, and the workers end. Returns once they have. Called on
  // the main thread, it serves the main queue meanwhile, since a running task may be waiting for
  // the main thread. Not from one of the queue's workers. Further calls do nothing.
  void shutDown();

 private:
  void work();

  mutable std::mutex mutex_;
  std::condition_variable wakeUp_;
  std::deque<Task> tasks_;
  std::size_t running_ = 0;
  bool stopping_ = false;
  bool shutDown_ = false;
  std::size_t liveWorkers_ = 0;
  std::vector<std::thread> threads_;
};

}  // namespace dispatch
