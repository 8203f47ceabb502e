#include "platform/foundation/StateFile.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/mount.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>
#include <system_error>
#include <vector>

#include "tests/support/ReadFile.h"
#include "tests/support/ScopedTemporaryDirectory.h"
#include "tests/support/ScopedTmpfs.h"

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// The names in the directory, so that a file left behind by a failed write shows.
std::vector<std::string> namesIn(const std::filesystem::path& directory) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(directory)) {
    names.push_back(entry.path().filename().string());
  }
  std::ranges::sort(names);
  return names;
}

TEST(StateFileTest, AWriteReplacesTheContentAndLeavesOnlyTheFile) {
  talvorin::test::ScopedTemporaryDirectory temporary;
  const auto file = temporary.path() / "state";
  for (const char* content : {"first\n", "", "second\n"}) {
    ASSERT_TRUE(state_file::writeDurably(file, content));
    EXPECT_EQ(talvorin::test::readFile(file), content);
    EXPECT_THAT(namesIn(temporary.path()), ElementsAre("state"));
  }
}

// Whichever step fails, the old content stays at the path, nothing is left beside it, and the
// failure names the step and the system's reason.
TEST(StateFileTest, AFailedWriteKeepsTheOldFileAndLeavesNothingBeside) {
  talvorin::test::ScopedTemporaryDirectory temporary;
  // A small disk of its own: full at a known size, and read-only when remounted so.
  talvorin::test::ScopedTmpfs disk{temporary.path() / "disk", 64 * 1024};
  if (!disk.mounted()) GTEST_SKIP() << disk.whyNot();
  const auto file = disk.path() / "state";
  struct Case {
    const char* name;
    std::string content;
    std::function<void()> breakDisk;
    const char* step;
    const char* reason;
  };
  const Case cases[] = {
      {"the disk is full", std::string(1 << 20, 'x'), [] {}, "cannot write ",
       "No space left on device"},
      {"a directory is at the path", "new\n",
       [&] {
         std::filesystem::remove(file);
         std::filesystem::create_directories(file / "inside");
       },
       "cannot replace ", "Is a directory"},
      {"the file system is read-only", "new\n",
       [&] {
         ASSERT_EQ(mount(nullptr, disk.path().c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0)
             << std::generic_category().message(errno);
       },
       "cannot create a file beside ", "Read-only file system"},
  };
  // What is at the path, to compare before and after.
  const auto atPath = [&] {
    return std::filesystem::is_regular_file(file) ? talvorin::test::readFile(file)
                                                  : std::string("(not a file)");
  };
  // The read-only case comes last: the disk cannot be written after it.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove_all(file);
    ASSERT_TRUE(state_file::writeDurably(file, "old\n"));
    c.breakDisk();
    const std::vector<std::string> namesBefore = namesIn(disk.path());
    const std::string contentBefore = atPath();

    auto written = state_file::writeDurably(file, c.content);

    ASSERT_FALSE(written.ok());
    EXPECT_THAT(written.reason(), StartsWith(c.step));
    EXPECT_THAT(written.reason(), HasSubstr(file.string()));
    EXPECT_THAT(written.reason(), HasSubstr(c.reason));
    EXPECT_EQ(namesIn(disk.path()), namesBefore);
    EXPECT_EQ(atPath(), contentBefore);
  }
}

}  // namespace
