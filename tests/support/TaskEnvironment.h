#pragma once

#include <chrono>
#include <functional>

#include "platform/dispatch/Clock.h"

namespace talvorin::test {

// Owns the main queue and a mock clock for the length of a test. Declare it as the first member
// of a fixture: delayed tasks, animations and timers on the main queue then run only when the test
// advances the clock, exactly at their due times, and never with a real wait.
class TaskEnvironment {
 public:
  TaskEnvironment();
  ~TaskEnvironment();
  TaskEnvironment(const TaskEnvironment&) = delete;
  TaskEnvironment& operator=(const TaskEnvironment&) = delete;

  dispatch::MockClock& clock() { return clock_; }

  // Runs main-queue tasks until none is ready now. Returns how many ran.
  std::size_t runUntilIdle();
  // Advances the clock by the interval, running each delayed task at its own due time (in order)
  // and everything that becomes ready on the way.
  void fastForwardBy(dispatch::Duration interval);
  // Tasks on the main queue, ready or delayed.
  std::size_t pendingTaskCount() const;
  // Serves the main queue until the condition holds, for work that other threads finish. Gives up
  // after the limit in real time and answers false.
  bool runUntil(const std::function<bool()>& condition,
                std::chrono::milliseconds limit = std::chrono::seconds(20));

 private:
  dispatch::MockClock clock_;
  dispatch::ScopedClockOverride clockOverride_;
};

}  // namespace talvorin::test
