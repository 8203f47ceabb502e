#include "tests/support/TaskEnvironment.h"

#include "platform/dispatch/MainQueue.h"

namespace talvorin::test {
namespace {
dispatch::RunLoop& mainLoop() { return dispatch::MainQueue::shared().loop(); }
}  // namespace

TaskEnvironment::TaskEnvironment() : clockOverride_(clock_) {
  // Starts well away from zero so that "now" is never mistaken for an unset time.
  clock_.setNow(dispatch::TimePoint(std::chrono::hours(1)));
  mainLoop().discardAll();
}

TaskEnvironment::~TaskEnvironment() { mainLoop().discardAll(); }

std::size_t TaskEnvironment::runUntilIdle() { return mainLoop().runReady(); }

void TaskEnvironment::fastForwardBy(dispatch::Duration interval) {
  const dispatch::TimePoint target = clock_.now() + interval;
  for (;;) {
    runUntilIdle();
    const auto next = mainLoop().nextDueTime();
    if (!next || *next > target) break;
    if (*next > clock_.now()) clock_.setNow(*next);
  }
  clock_.setNow(target);
  runUntilIdle();
}

std::size_t TaskEnvironment::pendingTaskCount() const { return mainLoop().pendingCount(); }

bool TaskEnvironment::runUntil(const std::function<bool()>& condition,
                               std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    runUntilIdle();
    if (condition()) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    // Other threads may change the condition without posting to the main queue: look again soon.
    mainLoop().waitForReadyTask(std::min(deadline, std::chrono::steady_clock::now() +
                                                       std::chrono::milliseconds(2)));
  }
}

}  // namespace talvorin::test
