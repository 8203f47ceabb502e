/*
 * Tests the widget subcommand, which reports an app group's stored widget_payload and the reload
 * count from WidgetCenter. ScopedDataHome gives each test an empty XDG_DATA_HOME, so every store
 * starts empty. TALVORIN_APP_GROUP_ID is unset before and after each test, so
 * group.com.talvorin.Talvorin.widgets applies unless a test sets its own group. watchWidget is
 * driven directly, with a callback that acts as the application between rounds.
 */
#include "tools/talvorinctl/WidgetCommand.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Console.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/widgetkit/WidgetCenter.h"
#include "tests/support/ScopedDataHome.h"

namespace {

using console::Stream;
using ::testing::ElementsAre;
using ::testing::MatchesRegex;

class WidgetCommandTest : public ::testing::Test {
 protected:
  // Unsets rather than restores, so any value from outside the test run is lost.
  void SetUp() override { unsetenv("TALVORIN_APP_GROUP_ID"); }
  void TearDown() override { unsetenv("TALVORIN_APP_GROUP_ID"); }

  int run(std::vector<std::string> arguments = {}) {
    return talvorinctl::kWidgetCommand.run(arguments);
  }

  talvorin::test::ScopedDataHome dataHome;
  console::Capture console;
};

TEST_F(WidgetCommandTest, IsTheWidgetSubcommand) {
  EXPECT_STREQ(talvorinctl::kWidgetCommand.name, "widget");
}

// With nothing stored, the output is three lines: the default group, "none" and a count of 0.
TEST_F(WidgetCommandTest, PrintsNothingStoredYet) {
  EXPECT_EQ(run(), 0);
  EXPECT_THAT(console.texts(Stream::standardOutput),
              ElementsAre("app group: group.com.talvorin.Talvorin.widgets", "widget_payload: none",
                          "reloads: 0"));
}

// Writes a payload to both the configured group and the default one, so the test shows only the
// configured group is read. The two reloads should give a count of 2 and a UTC timestamp with
// milliseconds.
TEST_F(WidgetCommandTest, PrintsThePayloadAndReloadsOfTheConfiguredGroup) {
  setenv("TALVORIN_APP_GROUP_ID", "group.com.example.test", 1);
  NSUserDefaults::initWithSuiteName("group.com.example.test")
      ->setObject(NSString::make(R"({"streak":3})"), "widget_payload");
  NSUserDefaults::initWithSuiteName("group.com.talvorin.Talvorin.widgets")
      ->setObject(NSString::make("another group's"), "widget_payload");
  WidgetCenter::sharedCenter()->reloadAllTimelines();
  WidgetCenter::sharedCenter()->reloadAllTimelines();

  EXPECT_EQ(run(), 0);
  const auto lines = console.texts(Stream::standardOutput);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "app group: group.com.example.test");
  EXPECT_EQ(lines[1], R"(widget_payload: {"streak":3})");
  EXPECT_THAT(
      lines[2],
      MatchesRegex(R"(reloads: 2 \(last [0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9:]{8}\.[0-9]{3}Z\))"));
}

TEST_F(WidgetCommandTest, WatchPrintsAgainAfterEachReloadAndOnlyThen) {
  auto store = NSUserDefaults::initWithSuiteName("group.com.talvorin.Talvorin.widgets");
  store->setObject(NSString::make("first"), "widget_payload");
  // The "application" writes and reloads from within the loop, as its own process would.
  int rounds = 0;
  // watchWidget calls this once per round. Round 1 stores "second" and reloads, so it gets
  // printed. Round 3 stores a payload without reloading, so it never appears. Returning false in
  // round 5 ends the watch.
  const auto keepWatching = [&] {
    ++rounds;
    if (rounds == 1) {
      store->setObject(NSString::make("second"), "widget_payload");
      WidgetCenter::sharedCenter()->reloadAllTimelines();
    } else if (rounds == 3) {
      store->setObject(NSString::make("unseen until a reload"), "widget_payload");
    }
    return rounds < 5;
  };
  EXPECT_EQ(talvorinctl::watchWidget(keepWatching), 0);
  std::vector<std::string> payloads;
  for (const auto& line : console.texts(Stream::standardOutput)) {
    // 16 is the length of "widget_payload: ".
    if (line.starts_with("widget_payload: ")) payloads.push_back(line.substr(16));
  }
  EXPECT_THAT(payloads, ElementsAre("first", "second"));
}

TEST_F(WidgetCommandTest, FailsWithAMessageWhenTheStoreCannotBeRead) {
  struct Case {
    const char* name;
    const char* group;
    bool blockWidgetCentre;
  };
  // The first case uses a group identifier with "../" that names no store. The second fills the
  // widget centre's store path with 4096 'g' bytes, so it is no database. Each case must exit 1
  // with one stderr line and no stdout.
  const Case cases[] = {
      {"group identifier that names no store", "../outside", false},
      {"widget centre's store not a database", "group.com.talvorin.Talvorin.widgets", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    console.clear();
    setenv("TALVORIN_APP_GROUP_ID", c.group, 1);
    if (c.blockWidgetCentre) {
      std::filesystem::create_directories(WidgetCenter::storePath().parent_path());
      std::ofstream(WidgetCenter::storePath()) << std::string(4096, 'g');
    }
    EXPECT_EQ(run(), 1);
    EXPECT_THAT(console.texts(Stream::standardOutput), ::testing::IsEmpty());
    EXPECT_EQ(console.texts(Stream::standardError).size(), 1u);
    EXPECT_EQ(console.count("talvorinctl widget: cannot"), 1u);
  }
}

// Both the plain and the --json read must leave the data home empty.
TEST_F(WidgetCommandTest, ReadingCreatesNoStoreAndNoDirectory) {
  for (const std::vector<std::string>& words : {std::vector<std::string>{}, {"--json"}}) {
    EXPECT_EQ(run(words), 0);
    EXPECT_TRUE(std::filesystem::is_empty(dataHome.path()));
  }
}

TEST_F(WidgetCommandTest, JsonTellsEveryStoredPayloadApart) {
  struct Case {
    const char* name;
    std::optional<std::string> stored;
    std::string printed;
  };
  // The JSON must keep apart no payload (null), the word "none" and the empty string. Control
  // bytes are escaped. A payload that is not UTF-8 appears as payloadHex after lastReload, with no
  // payload key.
  const Case cases[] = {
      {"no payload", std::nullopt,
       R"({"appGroup":"group.com.talvorin.Talvorin.widgets","payload":null,"reloads":0,)"
       R"("lastReload":null})"},
      {"the word none", "none",
       R"({"appGroup":"group.com.talvorin.Talvorin.widgets","payload":"none","reloads":0,)"
       R"("lastReload":null})"},
      {"empty", "",
       R"({"appGroup":"group.com.talvorin.Talvorin.widgets","payload":"","reloads":0,)"
       R"("lastReload":null})"},
      {"NUL byte and line ends", std::string("a\0b\nc\r", 6),
       R"({"appGroup":"group.com.talvorin.Talvorin.widgets","payload":"a\u0000b\nc\r",)"
       R"("reloads":0,"lastReload":null})"},
      {"not UTF-8", std::string("\xff\x00", 2),
       R"({"appGroup":"group.com.talvorin.Talvorin.widgets","reloads":0,"lastReload":null,)"
       R"("payloadHex":"ff00"})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto store = NSUserDefaults::initWithSuiteName("group.com.talvorin.Talvorin.widgets");
    ASSERT_NE(store, nullptr);
    // Storing nullptr removes the key. synchronize() persists it so the command reads the new
    // value.
    store->setObject(c.stored ? NSString::make(*c.stored) : nullptr, "widget_payload");
    ASSERT_TRUE(store->synchronize());
    console.clear();
    EXPECT_EQ(run({"--json"}), 0);
    EXPECT_THAT(console.texts(Stream::standardOutput), ElementsAre(c.printed));
  }
}

TEST_F(WidgetCommandTest, TakesNoArguments) {
  // Any argument gives exit status 2 and a usage line on standard error.
  EXPECT_EQ(run({"extra"}), 2);
  EXPECT_THAT(console.texts(Stream::standardError),
              ElementsAre(::testing::StartsWith("usage: talvorinctl widget")));
}

}  // namespace
