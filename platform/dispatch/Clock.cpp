/*
 * Holds the process-wide dispatch clock as an atomic pointer. It is null unless an override is
 * alive, and a never-freed SteadyClock is the fallback. Nested overrides each restore the pointer
 * they replaced.
 */
#include "platform/dispatch/Clock.h"

namespace dispatch {
namespace {

const Clock& steadyClock() {
  static const SteadyClock* instance = new SteadyClock();
  return *instance;
}

std::atomic<const Clock*> currentClock{nullptr};

}  // namespace

const Clock& clock() {
  const Clock* current = currentClock.load(std::memory_order_acquire);
  return current != nullptr ? *current : steadyClock();
}

ScopedClockOverride::ScopedClockOverride(const Clock& replacement)
    : previous_(currentClock.exchange(&replacement, std::memory_order_acq_rel)) {}

ScopedClockOverride::~ScopedClockOverride() {
  currentClock.store(previous_, std::memory_order_release);
}

}  // namespace dispatch
