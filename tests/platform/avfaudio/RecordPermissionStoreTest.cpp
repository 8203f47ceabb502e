/*
 * Tests RecordPermissionStore, which keeps one four-character code in a file under its own
 * directory. read gives undetermined for a missing file. Content that is not exactly four bytes
 * with at most one trailing newline reads 0. A file that cannot be an answer, or an unreadable
 * path, reads undetermined with one log line. write makes the directory 0700 and the file 0600,
 * narrows a directory open to others, refuses one owned by another user, replaces whatever stood
 * at the path and leaves nothing else. A failed write carries a reason, and reset succeeds whether
 * or not an answer exists.
 */
#include "platform/avfaudio/RecordPermissionStore.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <optional>
#include <string>

#include "platform/avfaudio/RecordPermissionCode.h"
#include "platform/foundation/Console.h"
#include "tests/support/ScopedTemporaryDirectory.h"

namespace {

using namespace avfaudio;

class RecordPermissionStoreTest : public ::testing::Test {
 protected:
  // The store path is built from this directory, so an empty one would aim the store at a relative
  // path.
  void SetUp() override { ASSERT_FALSE(temporary.path().empty()); }

  // Binary mode writes the bytes exactly; the stream truncates, so each call replaces the previous
  // content.
  void writeFile(const std::string& content) {
    std::ofstream(store.filePath(), std::ios::binary) << content;
  }

  talvorin::test::ScopedTemporaryDirectory temporary;
  // The directory does not exist until a write or a test creates it.
  RecordPermissionStore store{temporary.path() / "state"};
};

TEST_F(RecordPermissionStoreTest, NoFileMeansUndetermined) {
  EXPECT_EQ(store.read(), kRecordPermissionUndetermined);
}

TEST_F(RecordPermissionStoreTest, ReadsTheFourCharacterCodeTheFileHolds) {
  std::filesystem::create_directories(store.directory());
  struct Case {
    std::string content;
    std::uint32_t expected;
  };
  // Readable codes parse as four bytes; content other than exactly four bytes, optionally followed
  // by one newline, reads 0. For example, "grnt" and "grnt\n" are granted, while "grnt\n\n" and
  // "grn\n" are 0.
  const Case cases[] = {
      {"grnt\n", kRecordPermissionGranted},
      {"deny\n", kRecordPermissionDenied},
      {"undt\n", kRecordPermissionUndetermined},
      {"grnt", kRecordPermissionGranted},
      {"abcd\n", 0x61626364},
      {std::string("\0\0\0\0\n", 5), 0},
      {"", 0},
      {"\n", 0},
      {"grn\n", 0},
      {"granted\n", 0},
      {"grnt\n\n", 0},
      {"grnt\ndeny\n", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.content));
    writeFile(c.content);
    EXPECT_EQ(store.read(), c.expected);
  }
}

TEST_F(RecordPermissionStoreTest, WriteCreatesAPrivateDirectoryAndRoundTripsEveryValue) {
  // Every value, including 0 and one arbitrary value, round-trips. The modes are checked after all
  // five writes, so rewriting keeps them.
  for (std::uint32_t value : {kRecordPermissionGranted, kRecordPermissionDenied,
                              kRecordPermissionUndetermined, 0u, 0x0A0A0A0Au}) {
    SCOPED_TRACE(value);
    ASSERT_TRUE(store.write(value));
    EXPECT_EQ(store.read(), value);
  }
  struct stat info {};
  ASSERT_EQ(stat(store.directory().c_str(), &info), 0);
  // Masking with 0777 drops the file-type bits and keeps only the permission bits.
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  ASSERT_EQ(stat(store.filePath().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  // Nothing but the answer is left behind in the directory.
  std::size_t entries = 0;
  for ([[maybe_unused]] const auto& entry :
       std::filesystem::directory_iterator(store.directory())) {
    ++entries;
  }
  // Exactly one entry: writing leaves no temporary or extra file beside the answer.
  EXPECT_EQ(entries, 1u);
}

TEST_F(RecordPermissionStoreTest, ResetForgetsTheAnswerAndSucceedsWhenThereIsNone) {
  ASSERT_TRUE(store.write(kRecordPermissionDenied));
  EXPECT_TRUE(store.reset());
  EXPECT_EQ(store.read(), kRecordPermissionUndetermined);
  // A second reset, with no file left, still succeeds.
  EXPECT_TRUE(store.reset());
}

TEST_F(RecordPermissionStoreTest, WriteFailsWithTheReasonWhenTheDirectoryCannotBeMade) {
  std::ofstream(temporary.path() / "file") << "x";
  // The parent path is a regular file, so creating the directory fails, and the reason carries the
  // system's "Not a directory" text.
  RecordPermissionStore blocked(temporary.path() / "file" / "state");
  auto written = blocked.write(kRecordPermissionGranted);
  ASSERT_FALSE(written.ok());
  EXPECT_EQ(written.reason(),
            "cannot create the directory " + blocked.directory().string() + ": Not a directory");
  console::Capture console;
  // Reading the blocked store logs the failure once and reads undetermined.
  EXPECT_EQ(blocked.read(), kRecordPermissionUndetermined) << "nothing readable is on record";
  EXPECT_EQ(console.count("Record permission: cannot read " + blocked.filePath().string() +
                          ": Not a directory"),
            1u);
}

TEST_F(RecordPermissionStoreTest, ADirectoryOfOursOpenToOthersIsClosedToThemAndUsed) {
  std::filesystem::create_directories(store.directory());
  // perms::all opens the directory to everyone; write narrows it back to 0700 and still uses it.
  std::filesystem::permissions(store.directory(), std::filesystem::perms::all);
  EXPECT_TRUE(store.write(kRecordPermissionGranted));
  EXPECT_EQ(store.read(), kRecordPermissionGranted);
  struct stat info {};
  ASSERT_EQ(stat(store.directory().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST_F(RecordPermissionStoreTest, ADirectoryOfAnotherUserIsRefusedWithTheReason) {
  // Giving a directory to another user needs root. 65534 is used only as a user id other than
  // root's 0.
  if (getuid() != 0) GTEST_SKIP() << "only root can give a directory to another user";
  std::filesystem::create_directories(store.directory());
  ASSERT_EQ(chown(store.directory().c_str(), 65534, 65534), 0);
  auto written = store.write(kRecordPermissionGranted);
  ASSERT_FALSE(written.ok());
  EXPECT_EQ(written.reason(), "refusing the directory " + store.directory().string() +
                                  ": it belongs to user 65534, not to 0");
}

TEST_F(RecordPermissionStoreTest, AFileThatCannotBeAnAnswerReadsUndeterminedAtOnceWithOneLogLine) {
  std::filesystem::create_directories(store.directory());
  struct Case {
    const char* name;
    std::function<void(const std::filesystem::path&)> make;
    const char* reason;
  };
  // The large file is 1 << 20 bytes, well past the 64-byte limit named in the message.
  const Case cases[] = {
      {"a FIFO", [](const auto& path) { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); },
       "not a regular file"},
      {"a directory", [](const auto& path) { std::filesystem::create_directory(path); },
       "not a regular file"},
      {"a link to an answer",
       [this](const auto& path) {
         std::ofstream(temporary.path() / "elsewhere") << "grnt\n";
         std::filesystem::create_symlink(temporary.path() / "elsewhere", path);
       },
       "it is a symbolic link"},
      {"a large file", [](const auto& path) { std::ofstream(path) << std::string(1 << 20, 'g'); },
       "larger than 64 bytes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // remove_all clears whatever the previous case left, including a directory.
    std::filesystem::remove_all(store.filePath());
    c.make(store.filePath());
    console::Capture console;
    EXPECT_EQ(store.read(), kRecordPermissionUndetermined);
    // Each kind of bad file yields exactly one console line, carrying its reason and the
    // undetermined outcome.
    ASSERT_EQ(console.lines().size(), 1u);
    EXPECT_EQ(console.count("Record permission: cannot read " + store.filePath().string() + ": " +
                            c.reason + "; the permission reads as undetermined"),
              1u);
  }
}

TEST_F(RecordPermissionStoreTest, AWriteLeavesOnlyTheAnswerAndReplacesWhateverWasAtThePath) {
  std::filesystem::create_directories(store.directory());
  // A FIFO sits at the path; write still leaves a regular file holding the denial.
  ASSERT_EQ(mkfifo(store.filePath().c_str(), 0600), 0);
  ASSERT_TRUE(store.write(kRecordPermissionDenied));
  EXPECT_TRUE(std::filesystem::is_regular_file(store.filePath()));
  EXPECT_EQ(store.read(), kRecordPermissionDenied);
}

}  // namespace
