#pragma once

#include <chrono>
#include <mutex>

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
  // its installation; once setDriver returns, no thread is still calling the former driver, so it
  // may go even while other threads keep submitting.
  void setDriver(Driver* driver);

 private:
  MainQueue();
  RunLoop loop_;
  // The driver is called under the lock: its calls only wake its loop, and it may not go away
  // while a submitting thread is calling it.
  std::mutex driverMutex_;
  Driver* driver_ = nullptr;  // guarded by driverMutex_
};

}  // namespace dispatch
