#include "platform/avfaudio/RecordPermissionStore.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <optional>
#include <string>

#include "platform/avfaudio/RecordPermissionCode.h"
#include "tests/support/ScopedTemporaryDirectory.h"

namespace {

using namespace avfaudio;

class RecordPermissionStoreTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(temporary.path().empty()); }

  void writeFile(const std::string& content) {
    std::ofstream(store.filePath(), std::ios::binary) << content;
  }

  talvorin::test::ScopedTemporaryDirectory temporary;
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
  for (std::uint32_t value : {kRecordPermissionGranted, kRecordPermissionDenied,
                              kRecordPermissionUndetermined, 0u, 0x0A0A0A0Au}) {
    SCOPED_TRACE(value);
    ASSERT_TRUE(store.write(value));
    EXPECT_EQ(store.read(), value);
  }
  struct stat info {};
  ASSERT_EQ(stat(store.directory().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  ASSERT_EQ(stat(store.filePath().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  // Nothing but the answer is left behind in the directory.
  std::size_t entries = 0;
  for ([[maybe_unused]] const auto& entry :
       std::filesystem::directory_iterator(store.directory())) {
    ++entries;
  }
  EXPECT_EQ(entries, 1u);
}

TEST_F(RecordPermissionStoreTest, ResetForgetsTheAnswerAndSucceedsWhenThereIsNone) {
  ASSERT_TRUE(store.write(kRecordPermissionDenied));
  EXPECT_TRUE(store.reset());
  EXPECT_EQ(store.read(), kRecordPermissionUndetermined);
  EXPECT_TRUE(store.reset());
}

TEST_F(RecordPermissionStoreTest, WriteFailsWhenTheDirectoryCannotBeMade) {
  std::ofstream(temporary.path() / "file") << "x";
  RecordPermissionStore blocked(temporary.path() / "file" / "state");
  EXPECT_FALSE(blocked.write(kRecordPermissionGranted));
  EXPECT_EQ(blocked.read(), 0u) << "an unreadable answer is not an undetermined one";
}

TEST_F(RecordPermissionStoreTest, ADirectoryOpenToOthersIsRefused) {
  std::filesystem::create_directories(store.directory());
  std::filesystem::permissions(store.directory(), std::filesystem::perms::all);
  EXPECT_FALSE(store.write(kRecordPermissionGranted));
}

}  // namespace
