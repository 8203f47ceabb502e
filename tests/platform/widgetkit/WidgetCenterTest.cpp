#include "platform/widgetkit/WidgetCenter.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <thread>
#include <vector>

#include "tests/support/ScopedDataHome.h"

namespace {

using std::chrono::system_clock;

class WidgetCenterTest : public ::testing::Test {
 protected:
  talvorin::test::ScopedDataHome dataHome;
};

TEST_F(WidgetCenterTest, IsOneSharedCenter) {
  EXPECT_NE(WidgetCenter::sharedCenter(), nullptr);
  EXPECT_EQ(WidgetCenter::sharedCenter(), WidgetCenter::sharedCenter());
  EXPECT_EQ(WidgetCenter::storePath(), dataHome.path() / "widget-center" / "timelines.sqlite");
}

TEST_F(WidgetCenterTest, ReportsNoReloadBeforeTheFirst) {
  auto reloads = WidgetCenter::sharedCenter()->timelineReloads();
  ASSERT_TRUE(reloads.has_value());
  EXPECT_EQ(reloads->count, 0);
  EXPECT_EQ(reloads->lastReload, std::nullopt);
}

TEST_F(WidgetCenterTest, CountsEachReloadAndRecordsTheTimeOfTheLast) {
  auto center = WidgetCenter::sharedCenter();
  const auto before = std::chrono::floor<std::chrono::milliseconds>(system_clock::now());
  for (int i = 0; i < 3; ++i) center->reloadAllTimelines();
  const auto after = system_clock::now();

  auto reloads = center->timelineReloads();
  ASSERT_TRUE(reloads.has_value());
  EXPECT_EQ(reloads->count, 3);
  ASSERT_TRUE(reloads->lastReload.has_value());
  EXPECT_GE(*reloads->lastReload, before);
  EXPECT_LE(*reloads->lastReload, after);
}

TEST_F(WidgetCenterTest, ReloadsFromOtherThreadsAndProcessesAllCount) {
  constexpr int kEach = 10;
  auto center = WidgetCenter::sharedCenter();
  pid_t child = fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    for (int i = 0; i < kEach; ++i) WidgetCenter::sharedCenter()->reloadAllTimelines();
    _exit(0);
  }
  std::vector<std::thread> threads;
  for (int t = 0; t < 2; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < kEach; ++i) center->reloadAllTimelines();
    });
  }
  for (auto& thread : threads) thread.join();
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);

  auto reloads = center->timelineReloads();
  ASSERT_TRUE(reloads.has_value());
  EXPECT_EQ(reloads->count, 3 * kEach);
}

TEST_F(WidgetCenterTest, AReloadThatCannotBeRecordedIsDroppedQuietly) {
  std::ofstream(dataHome.path() / "widget-center") << "not a directory";
  WidgetCenter::sharedCenter()->reloadAllTimelines();
  EXPECT_EQ(WidgetCenter::sharedCenter()->timelineReloads(), std::nullopt);
}

}  // namespace
