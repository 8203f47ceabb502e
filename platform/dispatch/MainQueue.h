#pragma once

#include <atomic>
#include <chrono>

#include "platform/dispatch/DispatchQueue.h"
#include "platform/dispatch/RunLoop.h"

namespace dispatch {

// The queue served by the main thread's run loop. The main thread runs it with run() in the
// application, or drives it step by step in tests (TaskEnvironment).
//
// Another event loop may serve it instead (a display's main context): that loop installs itself
// as the queue's driver, is woken on every submission so that it looks at the queue again, and is
// asked to stop where run() would have stopped.
class MainQueue final : public DispatchQueue {
 public:
  class Driver {
   public:
    virtual ~Driver() = default;
    // From any thread: a task was submitted (it may be ready now, or due earlier than before).
    virtual void wake() = 0;
    // From any thread: stop serving the queue (the process is asked to end).
    virtual void stop() = 0;
  };

  static MainQueue& shared();

  void async(Task task) override;
  void asyncAt(TimePoint when, Task task) override;
  bool isCurrent() const override;

  // Serves the queue on the calling (main) thread until stop().
  void run() { loop_.runUntilStopped(); }
  // Stops run(), or the driver's loop while one is installed.
  void stop();
  RunLoop& loop() { return loop_; }

  // Installs the loop that serves the queue in place of run(), or none. The driver must outlive
  // its installation; install and remove it on the main thread while no other thread can be
  // submitting through a driver that is about to go (before other threads start, after they end).
  void setDriver(Driver* driver) { driver_.store(driver, std::memory_order_release); }

 private:
  MainQueue();
  RunLoop loop_;
  std::atomic<Driver*> driver_{nullptr};
};

}  // namespace dispatch
