#pragma once

#include <chrono>

// How a SQLite connection waits for another connection's lock: the time it reads and the pause it
// takes between attempts. The steady clock and a real pause, unless a test has put in a clock
// whose pauses only move its own time.
class SQLiteBusyWait {
 public:
  using TimePoint = std::chrono::steady_clock::time_point;

  virtual ~SQLiteBusyWait() = default;
  virtual TimePoint now() const = 0;
  virtual void pause(std::chrono::milliseconds duration) = 0;

  // The process-wide one. Safe from any thread.
  static SQLiteBusyWait& current();
};

// Puts another wait in place while the override lives (for tests); the replacement must outlive
// it and be safe from any thread.
class ScopedSQLiteBusyWaitOverride {
 public:
  explicit ScopedSQLiteBusyWaitOverride(SQLiteBusyWait& replacement);
  ~ScopedSQLiteBusyWaitOverride();
  ScopedSQLiteBusyWaitOverride(const ScopedSQLiteBusyWaitOverride&) = delete;
  ScopedSQLiteBusyWaitOverride& operator=(const ScopedSQLiteBusyWaitOverride&) = delete;

 private:
  SQLiteBusyWait* previous_;
};
