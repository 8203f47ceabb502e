/*
 * Checks the test task environment's bookkeeping: a ready task runs while a delayed one stays
 * pending, a new environment starts empty, and runUntil reports failure when its condition never
 * holds before the timeout.
 */
#include "tests/support/TaskEnvironment.h"

#include <gtest/gtest.h>

#include "platform/dispatch/Dispatch.h"

namespace {

TEST(TaskEnvironmentTest, CountsPendingTasksAndDropsLeftoversWhenItEnds) {
  {
    talvorin::test::TaskEnvironment env;
    dispatch_async(dispatch_get_main_queue(), [] {});
    dispatch_after(dispatch_time(DISPATCH_TIME_NOW, NSEC_PER_SEC), dispatch_get_main_queue(), [] {});
    EXPECT_EQ(env.pendingTaskCount(), 2u);
    env.runUntilIdle();
    // One is left: runUntilIdle ran the ready task but not the one due a second later.
    EXPECT_EQ(env.pendingTaskCount(), 1u);
  }
  talvorin::test::TaskEnvironment next;
  EXPECT_EQ(next.pendingTaskCount(), 0u);
}

TEST(TaskEnvironmentTest, RunUntilGivesUpWhenTheConditionNeverHolds) {
  talvorin::test::TaskEnvironment env;
  EXPECT_FALSE(env.runUntil([] { return false; }, std::chrono::milliseconds(20)));
}

}  // namespace
