#pragma once

#include <chrono>

#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/RunLoop.h"

namespace dispatch {

// The queue served by the main thread's run loop. The main thread runs it with run() in the
// application, or drives it step by step in tests (TaskEnvironment).
class MainQueue final : public DispatchQueue {
 public:
  static MainQueue& shared();

  void async(Task task) override { loop_.post(std::move(task)); }
  void asyncAt(TimePoint when, Task task) override { loop_.postAt(when, std::move(task)); }
  bool isCurrent() const override;

  // Serves the queue on the calling (main) thread until stop().
  void run() { loop_.runUntilStopped(); }
  void stop() { loop_.stop(); }
  RunLoop& loop() { return loop_; }

 private:
  MainQueue();
  RunLoop loop_;
};

}  // namespace dispatch
