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

  void async(Task task) override;
  void asyncAt(TimePoint when, Task task) override;
  bool isCurrent() const override;
  // Tasks submitted and not yet finished.
  std::size_t pendingCount() const;

 private:
  void work();

  mutable std::mutex mutex_;
  std::condition_variable wakeUp_;
  std::deque<Task> tasks_;
  std::size_t running_ = 0;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace dispatch
