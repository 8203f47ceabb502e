#pragma once

#include <memory>
#include <string>

#include "platform/dispatch/RunLoop.h"

namespace dispatch {

// A queue that tasks are submitted to. Asynchronous submission returns at once; synchronous
// submission waits until the task has run, or until a queue that has been shut down has dropped
// it unrun. A synchronous submission to the queue that the caller
// is already running on would wait forever: it stops the process with a message instead, as the
// original dispatch library does.
class DispatchQueue {
 public:
  explicit DispatchQueue(std::string label) : label_(std::move(label)) {}
  virtual ~DispatchQueue() = default;
  DispatchQueue(const DispatchQueue&) = delete;
  DispatchQueue& operator=(const DispatchQueue&) = delete;

  const std::string& label() const { return label_; }
  virtual void async(Task task) = 0;
  // Runs the task once the dispatch clock reaches the time.
  virtual void asyncAt(TimePoint when, Task task) = 0;
  void sync(const Task& task);
  // True while the calling thread is running this queue's tasks.
  virtual bool isCurrent() const = 0;

 private:
  std::string label_;
};

// Stops the process: a synchronous submission to the queue the caller is running on.
[[noreturn]] void crashOnSyncToCurrentQueue(const std::string& label);

}  // namespace dispatch
