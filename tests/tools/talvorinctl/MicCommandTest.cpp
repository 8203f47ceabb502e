/*
 * Drives the talvorinctl mic subcommand through kMicCommand.run and captures the console.
 * XDG_STATE_HOME points at a fresh temporary directory, so each test starts with no stored
 * permission. Member order matters: temporary is built before stateHome reads its path. In reverse
 * order, the variable is restored before the directory is removed.
 */
#include "tools/talvorinctl/MicCommand.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/avfaudio/RecordPermissionCode.h"
#include "platform/avfaudio/RecordPermissionStore.h"
#include "platform/foundation/Console.h"
#include "platform/foundation/NSBundle.h"
#include "tests/support/ScopedEnvironmentVariable.h"
#include "tests/support/ScopedTemporaryDirectory.h"

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class MicCommandTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(temporary.path().empty()); }

  // Clears the capture, so output() and errors() show only this run.
  int run(std::vector<std::string> words) {
    console.clear();
    return kMicCommand.run(words);
  }
  std::vector<std::string> output() const { return console.texts(console::Stream::standardOutput); }
  std::vector<std::string> errors() const { return console.texts(console::Stream::standardError); }

  talvorin::test::ScopedTemporaryDirectory temporary;
  talvorin::test::ScopedEnvironmentVariable stateHome{"XDG_STATE_HOME", temporary.path().string()};
  console::Capture console;
};

TEST_F(MicCommandTest, EachActionRecordsItsAnswerAndPrintsTheStateThatFollows) {
  EXPECT_STREQ(kMicCommand.name, "mic");
  struct Case {
    std::vector<std::string> words;
    const char* printed;
  };
  // The cases run in order against one stored state, and each expectation depends on the one
  // before. An empty word list prints the current state. A second reset still prints undetermined.
  const Case cases[] = {
      {{}, "undetermined"},         {{"allow"}, "granted"},      {{}, "granted"},
      {{"status"}, "granted"},      {{"deny"}, "denied"},        {{}, "denied"},
      {{"grant"}, "granted"},       {{"reset"}, "undetermined"}, {{"reset"}, "undetermined"},
      {{"status"}, "undetermined"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.words));
    EXPECT_EQ(run(c.words), 0);
    EXPECT_THAT(output(), ElementsAre(c.printed));
    EXPECT_THAT(errors(), IsEmpty());
  }
}

TEST_F(MicCommandTest, WritesWhereTheApplicationReadsAndNamesAnUnknownValueSo) {
  ASSERT_EQ(run({"deny"}), 0);
  auto store = avfaudio::RecordPermissionStore::application();
  ASSERT_TRUE(store.has_value());
  EXPECT_EQ(store->read(), avfaudio::kRecordPermissionDenied);
  // Stores a four-character code that matches no known answer, which the command prints as
  // "unknown".
  ASSERT_TRUE(store->write(avfaudio::fourCharCode("abcd")));
  EXPECT_EQ(run({}), 0);
  EXPECT_THAT(output(), ElementsAre("unknown"));
}

TEST_F(MicCommandTest, RejectsUnknownOrExtraWordsWithUsageAndChangesNothing) {
  ASSERT_EQ(run({"grant"}), 0);
  for (const std::vector<std::string>& words :
       {std::vector<std::string>{"permit"}, {"allow", "deny"}, {"ALLOW"}, {""}}) {
    SCOPED_TRACE(::testing::PrintToString(words));
    EXPECT_EQ(run(words), 2);
    EXPECT_THAT(output(), IsEmpty());
    ASSERT_EQ(errors().size(), 1u);
    EXPECT_THAT(errors().front(), ::testing::StartsWith("usage: talvorinctl mic"));
  }
  EXPECT_EQ(run({}), 0);
  EXPECT_THAT(output(), ElementsAre("granted"));
}

TEST_F(MicCommandTest, FailsWhenTheStateDirectoryCannotBeHad) {
  // Overrides the fixture's value for this test only. It is destroyed first, so the fixture's
  // restore still runs last.
  talvorin::test::ScopedEnvironmentVariable unusable("XDG_STATE_HOME", "/proc/self/nonexistent");
  EXPECT_EQ(run({"grant"}), 1);
  EXPECT_THAT(output(), IsEmpty());
  ASSERT_EQ(errors().size(), 1u);
  EXPECT_EQ(errors().front(),
            "talvorinctl mic: cannot create the directory /proc/self/nonexistent/" +
                NSBundle::mainBundle()->bundleIdentifier() + ": No such file or directory")
      << "the reason, not only that it failed";
}

}  // namespace
