/*
 * Drives the shared main queue through the GLib main context with GLibMainQueueDriver and checks
 * several things: queue tasks take turns with other GLib sources, a post from another thread or an
 * early stop ends driver.run(), delayed tasks follow the environment's clock, and the queue runs
 * its own loop again once the driver is destroyed. Each test stops the queue from inside a task so
 * that run() returns.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <glib.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/dispatch/Dispatch.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/display/GLibMainQueueDriver.h"
#include "tests/support/TaskEnvironment.h"

namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;

class GLibMainQueueDriverTest : public ::testing::Test {
 protected:
  talvorin::test::TaskEnvironment environment;
  dispatch::MainQueue& queue = dispatch::MainQueue::shared();
  std::vector<std::string> events;
};

TEST_F(GLibMainQueueDriverTest, TasksAndOtherSourcesOfTheMainContextTakeTurnsInOrder) {
  display::GLibMainQueueDriver driver(queue);
  queue.async([&] { events.push_back("task 1"); });
  g_idle_add_once(
      [](gpointer data) { static_cast<std::vector<std::string>*>(data)->push_back("idle"); },
      &events);
  queue.async([&] {
    events.push_back("task 2");
    queue.async([&] {
      events.push_back("task 3");
      queue.stop();
    });
  });
  driver.run();
  // The idle source has the lowest priority: the queue's ready tasks go first, in their order.
  EXPECT_THAT(events, ElementsAre("task 1", "task 2", "task 3"));
  // Non-blocking iterations of the default context until one dispatches nothing; this runs the
  // idle source still pending when run() returned.
  while (g_main_context_iteration(nullptr, FALSE)) {
  }
  EXPECT_THAT(events, ElementsAre("task 1", "task 2", "task 3", "idle"));
}

TEST_F(GLibMainQueueDriverTest, ATaskPostedFromAnotherThreadWakesTheSleepingLoop) {
  display::GLibMainQueueDriver driver(queue);
  std::thread poster([&] {
    dispatch_async(dispatch_get_main_queue(), [&] {
      events.push_back("from another thread");
      queue.stop();
    });
  });
  driver.run();  // returns only once the posted task has run
  poster.join();
  EXPECT_THAT(events, ElementsAre("from another thread"));
}

TEST_F(GLibMainQueueDriverTest, AStopBeforeTheLoopRunsIsNotLost) {
  display::GLibMainQueueDriver driver(queue);
  queue.stop();
  driver.run();
  SUCCEED();
}

TEST_F(GLibMainQueueDriverTest, DelayedTasksRunWhenDueOnTheDispatchClock) {
  display::GLibMainQueueDriver driver(queue);
  // 100'000'000 ns is 100 ms: the ready task below moves the mock clock by exactly that and wakes
  // the loop, which makes this task due.
  dispatch_after(dispatch_time(DISPATCH_TIME_NOW, 100'000'000), dispatch_get_main_queue(), [&] {
    events.push_back("delayed");
    queue.stop();
  });
  queue.async([&] {
    events.push_back("ready");
    environment.clock().advance(100ms);
    queue.loop().wake();
  });
  driver.run();
  EXPECT_THAT(events, ElementsAre("ready", "delayed"));
}

TEST_F(GLibMainQueueDriverTest, TheQueueServesItselfAgainOnceTheDriverIsGone) {
  { display::GLibMainQueueDriver driver(queue); }
  queue.async([&] { events.push_back("own loop"); });
  environment.runUntilIdle();
  EXPECT_THAT(events, ElementsAre("own loop"));
  queue.async([&] { queue.stop(); });
  queue.run();  // a stop without a driver stops the queue's own loop
}

}  // namespace
