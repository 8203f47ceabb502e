#pragma once

#include <atomic>
#include <chrono>
#include <memory>

namespace dispatch {

using Duration = std::chrono::nanoseconds;
// Time on the dispatch clock, counted from the clock's own epoch.
using TimePoint = std::chrono::time_point<std::chrono::steady_clock, Duration>;

// The clock that delayed tasks, animations and timers are measured on.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual TimePoint now() const = 0;
  // True when the clock only moves when told to; a loop waiting on such a clock does not count
  // on real time passing.
  virtual bool isManual() const { return false; }
};

class SteadyClock final : public Clock {
 public:
  TimePoint now() const override {
    return std::chrono::time_point_cast<Duration>(std::chrono::steady_clock::now());
  }
};

// A clock that stands still until advanced. Safe to read from any thread.
class MockClock final : public Clock {
 public:
  TimePoint now() const override { return TimePoint(Duration(nanoseconds_.load())); }
  bool isManual() const override { return true; }
  void advance(Duration by) { nanoseconds_.fetch_add(by.count()); }
  void setNow(TimePoint to) { nanoseconds_.store(to.time_since_epoch().count()); }

 private:
  std::atomic<Duration::rep> nanoseconds_{0};
};

// The process-wide clock (the steady clock unless a test has put in another).
const Clock& clock();
// Replaces the process-wide clock while the override lives (for tests).
class ScopedClockOverride {
 public:
  explicit ScopedClockOverride(const Clock& replacement);
  ~ScopedClockOverride();
  ScopedClockOverride(const ScopedClockOverride&) = delete;
  ScopedClockOverride& operator=(const ScopedClockOverride&) = delete;

 private:
  const Clock* previous_;
};

}  // namespace dispatch
