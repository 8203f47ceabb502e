/*
 * Tests the dispatch layer under a TaskEnvironment whose clock and main thread the tests drive.
 * Main-queue async, sync and after run on the main thread in submission or due order as the
 * environment advances. dispatch_once runs its block once for concurrent callers. A SerialQueue
 * runs tasks one at a time off the main thread, drains on destruction, logs throwing tasks and
 * stops the process on a sync to its own running queue. A ConcurrentQueue runs every task off the
 * caller's thread.
 */
#include "platform/dispatch/Dispatch.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/dispatch/ConcurrentQueue.h"
#include "platform/dispatch/SerialQueue.h"
#include "platform/foundation/Console.h"
#include "platform/foundation/NSThread.h"
#include "tests/support/TaskEnvironment.h"

using ::testing::ElementsAre;

namespace {

class DispatchTest : public ::testing::Test {
 protected:
  talvorin::test::TaskEnvironment env;
};

TEST_F(DispatchTest, MainQueueRunsTasksInSubmissionOrderOnTheMainThread) {
  std::vector<int> order;
  bool onMain = true;
  for (int i = 0; i < 5; ++i) {
    // i is captured by value, so each task pushes its own index; order and onMain are shared by
    // reference.
    dispatch_async(dispatch_get_main_queue(), [&, i] {
      order.push_back(i);
      onMain = onMain && NSThread::isMainThread();
    });
  }
  EXPECT_TRUE(order.empty()) << "asynchronous submission must not run the task in the call";
  // runUntilIdle returns how many tasks it ran: the five just queued.
  EXPECT_EQ(env.runUntilIdle(), 5u);
  EXPECT_THAT(order, ElementsAre(0, 1, 2, 3, 4));
  EXPECT_TRUE(onMain);
}

TEST_F(DispatchTest, TasksPostedByRunningTasksRunAfterThoseAlreadyQueued) {
  std::vector<std::string> order;
  // "c" is posted while "a" runs, so it queues behind "b", already waiting: a, b, c.
  dispatch_async(dispatch_get_main_queue(), [&] {
    order.push_back("a");
    dispatch_async(dispatch_get_main_queue(), [&] { order.push_back("c"); });
  });
  dispatch_async(dispatch_get_main_queue(), [&] { order.push_back("b"); });
  env.runUntilIdle();
  EXPECT_THAT(order, ElementsAre("a", "b", "c"));
}

TEST_F(DispatchTest, SyncFromAnotherThreadWaitsForTheMainThreadToRunTheTask) {
  std::atomic<bool> ranOnMain{false};
  std::atomic<bool> returned{false};
  std::thread worker([&] {
    // The worker blocks in dispatch_sync until the main thread, spun here by env.runUntil, runs
    // the task; without that spin the worker would never return.
    dispatch_sync(dispatch_get_main_queue(), [&] { ranOnMain = NSThread::isMainThread(); });
    // The task has run by the time dispatch_sync returns.
    EXPECT_TRUE(ranOnMain.load());
    returned = true;
  });
  EXPECT_TRUE(env.runUntil([&] { return returned.load(); }));
  worker.join();
  EXPECT_TRUE(ranOnMain);
}

TEST_F(DispatchTest, DelayedTasksRunAtTheirDueTimeInDueThenSubmissionOrder) {
  std::vector<std::string> order;
  auto after = [&](std::int64_t ms, std::string name) {
    // Delays are in nanoseconds, ms * NSEC_PER_MSEC, measured on the environment's clock rather
    // than real time.
    dispatch_after(dispatch_time(DISPATCH_TIME_NOW, ms * NSEC_PER_MSEC), dispatch_get_main_queue(),
                   [&order, name] { order.push_back(name); });
  };
  after(300, "late");
  after(100, "first-at-100");
  after(100, "second-at-100");
  after(0, "now");
  // runUntilIdle runs only what is due now, so just the zero-delay task runs.
  env.runUntilIdle();
  EXPECT_THAT(order, ElementsAre("now"));
  // At 99 ms nothing is due; one more millisecond reaches 100, and both 100 ms tasks run in
  // submission order, leaving only "late" pending.
  env.fastForwardBy(std::chrono::milliseconds(99));
  EXPECT_THAT(order, ElementsAre("now"));
  env.fastForwardBy(std::chrono::milliseconds(1));
  EXPECT_THAT(order, ElementsAre("now", "first-at-100", "second-at-100"));
  EXPECT_EQ(env.pendingTaskCount(), 1u);
  env.fastForwardBy(std::chrono::milliseconds(200));
  EXPECT_THAT(order, ElementsAre("now", "first-at-100", "second-at-100", "late"));
  EXPECT_EQ(env.pendingTaskCount(), 0u);
}

TEST_F(DispatchTest, FastForwardRunsTasksScheduledOnTheWayAtTheirOwnTimes) {
  std::vector<std::int64_t> firedAt;
  const auto start = env.clock().now();
  // Elapsed nanoseconds divided by NSEC_PER_MSEC give whole milliseconds since start.
  auto stamp = [&] { firedAt.push_back((env.clock().now() - start).count() / NSEC_PER_MSEC); };
  dispatch_after(dispatch_time(DISPATCH_TIME_NOW, 100 * NSEC_PER_MSEC), dispatch_get_main_queue(),
                 [&] {
                   stamp();
                   dispatch_after(dispatch_time(DISPATCH_TIME_NOW, 300 * NSEC_PER_MSEC),
                                  dispatch_get_main_queue(), stamp);
                 });
  // The first task fires at 100 and schedules one 300 later, which fires at 400, still inside the
  // one-second fast-forward.
  env.fastForwardBy(std::chrono::seconds(1));
  EXPECT_THAT(firedAt, ElementsAre(100, 400));
}

TEST_F(DispatchTest, OnceRunsItsBlockOnceUnderConcurrentFirstCallers) {
  static dispatch_once_t token;
  std::atomic<int> runs{0};
  std::atomic<int> sawResult{0};
  int result = 0;
  std::vector<std::thread> callers;
  for (int i = 0; i < 8; ++i) {
    callers.emplace_back([&] {
      dispatch_once(&token, [&] {
        ++runs;
        result = 42;
      });
      // Read after dispatch_once returns, so a caller that did not wait for the block would see 0
      // and leave sawResult below 8.
      if (result == 42) ++sawResult;
    });
  }
  for (auto& caller : callers) caller.join();
  EXPECT_EQ(runs.load(), 1);
  EXPECT_EQ(sawResult.load(), 8) << "a caller returned before the block had finished";
}

TEST(SerialQueueTest, RunsTasksOneAtATimeInOrderOffTheMainThread) {
  std::vector<int> order;
  std::atomic<int> running{0};
  std::atomic<bool> overlapped{false};
  std::atomic<bool> onMain{false};
  {
    // The running counter catches any overlap among the 500 tasks, and the order vector checks
    // submission order.
    dispatch::SerialQueue queue("test.serial");
    for (int i = 0; i < 500; ++i) {
      queue.async([&, i] {
        if (running.fetch_add(1) != 0) overlapped = true;
        if (NSThread::isMainThread()) onMain = true;
        order.push_back(i);
        running.fetch_sub(1);
      });
    }
  }  // destruction drains what was submitted
  ASSERT_EQ(order.size(), 500u);
  for (int i = 0; i < 500; ++i) ASSERT_EQ(order[i], i);
  EXPECT_FALSE(overlapped);
  EXPECT_FALSE(onMain);
}

TEST(SerialQueueTest, SyncWaitsForTheTaskAndKnowsItsOwnQueue) {
  dispatch::SerialQueue queue("test.sync");
  bool ran = false;
  bool current = false;
  queue.sync([&] {
    ran = true;
    // isCurrent is true inside the task on its own queue, and false on the calling thread
    // afterwards.
    current = queue.isCurrent();
  });
  EXPECT_TRUE(ran);
  EXPECT_TRUE(current);
  EXPECT_FALSE(queue.isCurrent());
}

TEST(SerialQueueDeathTest, SyncToTheQueueThatIsRunningStopsTheProcessWithAMessage) {
  // The threadsafe style re-executes the test binary for the death test, which suits a test that
  // starts queue threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        dispatch::SerialQueue queue("test.deadlock");
        queue.sync([&] { queue.sync([] {}); });
      },
      "dispatch_sync called on queue already owned by current thread");
}

TEST(SerialQueueTest, ATaskThatThrowsIsLoggedAndTheQueueGoesOn) {
  console::Capture capture;
  bool later = false;
  {
    dispatch::SerialQueue queue("test.throws");
    // The throw is caught and logged with the queue's name and the exception's message, and the
    // next task still runs.
    queue.async([] { throw std::runtime_error("boom"); });
    queue.async([&] { later = true; });
  }
  EXPECT_TRUE(later);
  EXPECT_EQ(capture.count("Uncaught exception in a task on queue test.throws: boom"), 1u);
}

TEST(ConcurrentQueueTest, RunsEveryTaskOffTheCallersThread) {
  dispatch::ConcurrentQueue queue("test.pool", 3);
  std::atomic<int> done{0};
  std::atomic<bool> onCaller{false};
  const auto caller = std::this_thread::get_id();
  for (int i = 0; i < 100; ++i) {
    queue.async([&] {
      if (std::this_thread::get_id() == caller) onCaller = true;
      ++done;
    });
  }
  // On a concurrent queue, sync returning does not show that earlier tasks have finished, so the
  // loop also spins until pendingCount reports none.
  queue.sync([] {});
  while (queue.pendingCount() != 0) std::this_thread::yield();
  EXPECT_EQ(done.load(), 100);
  EXPECT_FALSE(onCaller);
}

}  // namespace
