/*
 * Keeps the process-wide busy wait as an atomic pointer that starts at the real steady-clock wait;
 * an override swaps in a test's wait and restores the one it replaced.
 */
#include "platform/foundation/SQLiteBusyWait.h"

#include <atomic>
#include <thread>

namespace {

class RealBusyWait final : public SQLiteBusyWait {
 public:
  TimePoint now() const override { return std::chrono::steady_clock::now(); }
  void pause(std::chrono::milliseconds duration) override { std::this_thread::sleep_for(duration); }
};

RealBusyWait realBusyWait;
std::atomic<SQLiteBusyWait*> currentBusyWait{&realBusyWait};

}  // namespace

SQLiteBusyWait& SQLiteBusyWait::current() { return *currentBusyWait.load(); }

ScopedSQLiteBusyWaitOverride::ScopedSQLiteBusyWaitOverride(SQLiteBusyWait& replacement)
    : previous_(currentBusyWait.exchange(&replacement)) {}

// Each override restores exactly the pointer it saw when it began, so overrides must end in the
// reverse order of their start.
ScopedSQLiteBusyWaitOverride::~ScopedSQLiteBusyWaitOverride() { currentBusyWait.store(previous_); }
