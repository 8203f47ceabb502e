/*
 * Tests WidgetCenter's record of timeline reloads, a count plus the time of the last reload, kept
 * in a SQLite store under the data home. Every test gets its own data home through the fixture, so
 * each starts with no store. The tests cover the reload count and its time, the bound on the
 * write-ahead log's size, and reloads from threads and a forked process counting together. They
 * also cover a reload that cannot be written being dropped with one console line, reads that
 * create no files, and a damaged store being moved aside for a new one. timelineReloads returns a
 * result that holds the counts or, on failure, a reason.
 */
#include "platform/widgetkit/WidgetCenter.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <thread>
#include <vector>

#include "platform/foundation/Console.h"
#include "platform/foundation/SQLiteDatabase.h"
#include "tests/support/ScopedDataHome.h"

namespace {

using std::chrono::system_clock;

class WidgetCenterTest : public ::testing::Test {
 protected:
  // The store path lies under this directory, which ReadingCreatesNothing expects to find empty.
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
  // Rounded down to whole milliseconds so the lower bound still holds if the recorded time is kept
  // at millisecond precision.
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

TEST_F(WidgetCenterTest, TheStoresLogStaysWithinItsLimitOverManyReloads) {
  // More reloads than the log holds before SQLite copies it into the store: a log that is never
  // started over grows by one page per reload.
  constexpr int kReloads = 2 * SQLiteDatabase::kCheckpointPages + 100;
  // These match SQLite's write-ahead log format: a 32-byte file header, then per frame a 24-byte
  // header and one page, with pages taken to be 4096 bytes. The bound allows one frame beyond the
  // checkpoint size; with N checkpoint pages that is 32 + (N + 1) * 4120 bytes.
  constexpr std::uintmax_t kPageBytes = 4096;
  constexpr std::uintmax_t kLogHeaderBytes = 32;
  constexpr std::uintmax_t kFrameBytes = 24 + kPageBytes;
  const auto log = WidgetCenter::storePath().string() + "-wal";
  auto center = WidgetCenter::sharedCenter();
  std::uintmax_t largest = 0;
  for (int i = 0; i < kReloads; ++i) {
    center->reloadAllTimelines();
    // The log may be absent after a reload, and in that case the size is skipped instead of
    // throwing.
    std::error_code missing;
    const auto size = std::filesystem::file_size(log, missing);
    if (!missing) largest = std::max(largest, size);
  }
  EXPECT_LE(largest, kLogHeaderBytes + (SQLiteDatabase::kCheckpointPages + 1) * kFrameBytes);
  auto reloads = center->timelineReloads();
  ASSERT_TRUE(reloads.ok());
  EXPECT_EQ(reloads->count, kReloads);
}

TEST_F(WidgetCenterTest, ReloadsFromOtherThreadsAndProcessesAllCount) {
  constexpr int kEach = 10;
  auto center = WidgetCenter::sharedCenter();
  // The fork happens before any thread starts, so the child copies a process with a single thread.
  // The child calls _exit so it skips the destructors and test framework exit code of the parent's
  // copy.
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
  // The child's 10 reloads plus 10 from each of the two threads give 30.
  EXPECT_EQ(reloads->count, 3 * kEach);
}

TEST_F(WidgetCenterTest, AReloadThatCannotBeRecordedIsDroppedWithOneLogLineGivingTheReason) {
  // A regular file where the store's directory belongs means the reload cannot create that
  // directory.
  std::ofstream(dataHome.path() / "widget-center") << "not a directory";
  console::Capture console;
  WidgetCenter::sharedCenter()->reloadAllTimelines();
  EXPECT_EQ(console.lines().size(), 1u);
  EXPECT_EQ(console.count("WidgetCenter: the reload is not recorded: refusing the directory " +
                          (dataHome.path() / "widget-center").string() + ": it is not a directory"),
            1u);
  auto reloads = WidgetCenter::sharedCenter()->timelineReloads();
  ASSERT_TRUE(reloads.ok());
  // The failed reload leaves nothing behind, so reading still succeeds with a count of 0.
  EXPECT_EQ(reloads->count, 0);
}

TEST_F(WidgetCenterTest, ReadingCreatesNothing) {
  auto reloads = WidgetCenter::sharedCenter()->timelineReloads();
  ASSERT_TRUE(reloads.ok());
  EXPECT_EQ(reloads->count, 0);
  EXPECT_TRUE(std::filesystem::is_empty(dataHome.path()));
}

TEST_F(WidgetCenterTest, AStoreThatIsNotADatabaseIsMovedAsideAndANewOneCounts) {
  struct Case {
    const char* name;
    std::function<void(const std::filesystem::path&)> damage;
  };
  const Case cases[] = {
      {"garbage",
       [](const std::filesystem::path& store) {
         // The log and shared-memory files are removed so that SQLite sees only the damaged main
         // file.
         std::filesystem::remove(store.string() + "-wal");
         std::filesystem::remove(store.string() + "-shm");
         std::ofstream(store, std::ios::binary) << std::string(5000, 'g');
       }},
      {"truncated",
       [](const std::filesystem::path& store) {
         // A store with more than one page, cut in the middle of its second page.
         {
           auto database = SQLiteDatabase::open(store);
           ASSERT_TRUE(database.ok());
           ASSERT_TRUE(
               (*database)->execute("CREATE TABLE filler (x); "
                                    "INSERT INTO filler VALUES (zeroblob(20000));"));
           // The TRUNCATE checkpoint moves the log's content into the main file before the log is
           // deleted, so only the cut damages the store.
           ASSERT_TRUE((*database)->execute("PRAGMA wal_checkpoint(TRUNCATE)"));
         }
         std::filesystem::remove(store.string() + "-wal");
         std::filesystem::remove(store.string() + "-shm");
         std::filesystem::resize_file(store, 6000);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto directory = WidgetCenter::storePath().parent_path();
    // Each case starts from a freshly made directory, so files moved aside by the previous case
    // are not counted.
    std::filesystem::remove_all(directory);
    std::filesystem::create_directories(directory);
    std::filesystem::permissions(directory, std::filesystem::perms::owner_all);
    c.damage(WidgetCenter::storePath());
    const auto damagedSize = std::filesystem::file_size(WidgetCenter::storePath());

    console::Capture console;
    WidgetCenter::sharedCenter()->reloadAllTimelines();
    auto reloads = WidgetCenter::sharedCenter()->timelineReloads();
    ASSERT_TRUE(reloads.ok()) << reloads.reason();
    EXPECT_EQ(reloads->count, 1) << "the reload counts in the new store";

    std::vector<std::filesystem::path> aside;
    for (const auto& entry : std::filesystem::directory_iterator(directory)) {
      if (entry.path().filename().string().starts_with("timelines.sqlite.damaged-2")) {
        aside.push_back(entry.path());
      }
    }
    ASSERT_EQ(aside.size(), 1u) << "the damaged file is kept beside, named with the time";
    // The moved file keeps the damaged size, so it is moved unchanged rather than rewritten.
    EXPECT_EQ(std::filesystem::file_size(aside[0]), damagedSize);
    ASSERT_EQ(console.lines().size(), 1u);
    EXPECT_EQ(console.count(WidgetCenter::storePath().string() + ": "), 1u);
    EXPECT_EQ(console.count("moved aside to " + aside[0].string() + ", a new store is started"),
              1u);
  }
}

}  // namespace
