#include "platform/dispatch/RunLoop.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/dispatch/Clock.h"

#include "platform/foundation/Console.h"

namespace {

using std::chrono::steady_clock;
using ::testing::ElementsAre;

// Records, in one list with the tasks' own entries, when it was told of a task and for how long.
class RecordingObserver : public dispatch::RunLoop::TaskObserver {
 public:
  explicit RecordingObserver(std::vector<std::string>& log) : log_(log) {}
  void willRunTask() override { log_.push_back("starting"); }
  void didRunTask(steady_clock::duration duration) override {
    log_.push_back("observed");
    durations.push_back(duration);
  }
  std::vector<steady_clock::duration> durations;

 private:
  std::vector<std::string>& log_;
};

TEST(RunLoopTaskObserverTest, IsToldRightBeforeAndAfterEveryTaskThrowingOnesIncluded) {
  console::Capture capture;
  dispatch::RunLoop loop("test.observed");
  std::vector<std::string> log;
  RecordingObserver observer(log);
  loop.setTaskObserver(&observer);
  loop.post([&] { log.push_back("first"); });
  loop.post([&] {
    log.push_back("throws");
    throw std::runtime_error("expected in this test");
  });
  loop.post([&] {
    log.push_back("posts");
    loop.post([&] { log.push_back("posted"); });
  });
  EXPECT_EQ(loop.runReady(), 4u);
  EXPECT_THAT(log, ElementsAre("starting", "first", "observed", "starting", "throws", "observed",
                               "starting", "posts", "observed", "starting", "posted", "observed"));
}

TEST(RunLoopTaskObserverTest, TheDurationCoversTheWholeTask) {
  dispatch::RunLoop loop("test.duration");
  std::vector<std::string> log;
  RecordingObserver observer(log);
  loop.setTaskObserver(&observer);
  steady_clock::duration seenInside{};
  loop.post([&] {
    const auto start = steady_clock::now();
    std::string work;
    for (int i = 0; i < 1000; ++i) work += std::to_string(i);
    seenInside = steady_clock::now() - start;
  });
  loop.runReady();
  ASSERT_EQ(observer.durations.size(), 1u);
  EXPECT_GE(observer.durations[0], seenInside);
}

TEST(RunLoopTaskObserverTest, TasksRunUnobservedByDefaultAndAfterTheObserverIsCleared) {
  dispatch::RunLoop loop("test.cleared");
  std::vector<std::string> log;
  RecordingObserver observer(log);
  loop.post([&] { log.push_back("before"); });
  loop.runReady();
  loop.setTaskObserver(&observer);
  loop.post([&] { loop.setTaskObserver(nullptr); });
  loop.post([&] { log.push_back("after"); });
  loop.runReady();
  // The task that cleared it had already been picked up with the observer set.
  EXPECT_THAT(log, ElementsAre("before", "starting", "observed", "after"));
}

// A delayed task on a mock clock becomes due only when the test moves the clock; wake() is then
// the only thing that tells a serving thread to look again. Every wake must count, however it
// falls against the thread's own check of the clock and its wait: here each one comes the moment
// the previous task has run, while the thread is on its way back to that check.
TEST(RunLoopWakeTest, AServingThreadRunsEveryDelayedTaskThatAWakeMadeDue) {
  dispatch::MockClock clock;
  dispatch::ScopedClockOverride override(clock);
  dispatch::RunLoop loop("test.wake");
  constexpr int kTasks = 2000;
  std::atomic<int> runCount{0};
  for (int i = 1; i <= kTasks; ++i) {
    loop.postAt(clock.now() + std::chrono::milliseconds(i), [&] { runCount.fetch_add(1); });
  }
  std::thread server([&] { loop.runUntilStopped(); });

  // Only a lost wake-up waits this long: it keeps the test from hanging, it times nothing.
  constexpr auto kLostWakeUp = std::chrono::seconds(10);
  bool lost = false;
  for (int i = 1; i <= kTasks && !lost; ++i) {
    clock.advance(std::chrono::milliseconds(1));
    loop.wake();
    const auto giveUp = steady_clock::now() + kLostWakeUp;
    while (runCount.load() < i && !lost) {
      std::this_thread::yield();
      lost = steady_clock::now() > giveUp;
    }
  }
  loop.stop();
  server.join();
  EXPECT_FALSE(lost) << "a wake-up was lost after " << runCount.load() << " tasks";
  EXPECT_EQ(runCount.load(), kTasks);
}

}  // namespace
