/*
 * Tests how FirebaseApp::configure reads AnalyticsConfiguration.json from the main bundle's
 * Resources folder, and what it logs when the file is missing, invalid or read a second time. The
 * fixture points the main bundle at a fresh temporary directory and resets the configured app both
 * before and after each test, so every test starts unconfigured. Log lines are read from the
 * standard-error stream of a console capture held by the fixture. FirebaseOptions::fromJSON is
 * also checked directly for its defaults.
 */
#include "platform/analytics/FirebaseApp.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/foundation/Console.h"
#include "platform/foundation/NSBundle.h"

namespace {

using ::testing::HasSubstr;

class FirebaseAppTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name in the path keep concurrent runs and separate tests from
    // sharing a directory.
    root = std::filesystem::temp_directory_path() /
           ("analytics-test-" + std::to_string(getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(root / "Resources");
    NSBundle::setMainBundlePathForTesting(root.string());
    FirebaseApp::resetForTesting();
  }
  void TearDown() override {
    FirebaseApp::resetForTesting();
    NSBundle::setMainBundlePathForTesting("");
    std::filesystem::remove_all(root);
  }
  void writeConfiguration(const std::string& text) {
    std::ofstream(root / "Resources" / "AnalyticsConfiguration.json", std::ios::binary) << text;
  }
  std::vector<std::string> logLines() const {
    return capture.texts(console::Stream::standardError);
  }

  std::filesystem::path root;
  console::Capture capture;
};

// The shipped resource must configure without any log line. Its projectID is checked exactly,
// while appID is only checked to be non-empty.
TEST_F(FirebaseAppTest, ConfiguresFromTheShippedResourceWithoutALogLine) {
  std::filesystem::copy_file(TALVORIN_RESOURCES_DIR "/AnalyticsConfiguration.json",
                             root / "Resources" / "AnalyticsConfiguration.json");
  FirebaseApp::configure();
  auto app = FirebaseApp::app();
  ASSERT_NE(app, nullptr);
  EXPECT_EQ(app->options().projectID, "talvorin-local");
  EXPECT_FALSE(app->options().googleAppID.empty());
  EXPECT_TRUE(logLines().empty());
}

TEST_F(FirebaseAppTest, AMissingResourceIsLoggedAndTheAppCarriesOnUnconfigured) {
  FirebaseApp::configure();
  EXPECT_EQ(FirebaseApp::app(), nullptr);
  ASSERT_EQ(logLines().size(), 1u);
  EXPECT_THAT(logLines()[0], HasSubstr("AnalyticsConfiguration.json is missing"));

  // Nothing was configured, so a later configure may still succeed.
  writeConfiguration(R"({"projectID": "p", "appID": "a"})");
  FirebaseApp::configure();
  EXPECT_NE(FirebaseApp::app(), nullptr);
}

// The second configure keeps the first app even though the file now names another project, and it
// logs exactly one line.
TEST_F(FirebaseAppTest, ASecondConfigureIsLoggedAndKeepsTheFirstApp) {
  writeConfiguration(R"({"projectID": "first", "appID": "a"})");
  FirebaseApp::configure();
  auto first = FirebaseApp::app();
  ASSERT_NE(first, nullptr);
  writeConfiguration(R"({"projectID": "second", "appID": "a"})");
  FirebaseApp::configure();
  EXPECT_EQ(FirebaseApp::app(), first);
  EXPECT_EQ(FirebaseApp::app()->options().projectID, "first");
  ASSERT_EQ(logLines().size(), 1u);
  EXPECT_THAT(logLines()[0], HasSubstr("already been configured"));
}

// Each bad resource leaves no app and logs one line containing both "is not valid" and the case's
// reason. The capture is cleared for each case so the line count applies to that case alone. The
// oversized case pads the file with 70000 characters.
TEST_F(FirebaseAppTest, AnInvalidResourceIsLoggedWithItsReasonAndConfiguresNothing) {
  struct Case {
    const char* name;
    std::string text;
    const char* reason;
  };
  const Case cases[] = {
      {"not JSON", "{projectID: p", "not JSON"},
      {"an array", R"(["p", "a"])", "not a JSON object"},
      {"no project", R"({"appID": "a"})", "\"projectID\""},
      {"empty app", R"({"projectID": "p", "appID": ""})", "\"appID\""},
      {"numeric app", R"({"projectID": "p", "appID": 7})", "\"appID\""},
      {"flag as text", R"({"projectID": "p", "appID": "a", "crashReportingEnabled": "yes"})",
       "\"crashReportingEnabled\""},
      {"oversized",
       R"({"projectID": "p", "appID": "a", "pad": ")" + std::string(70000, 'x') + "\"}",
       "too large"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    capture.clear();
    writeConfiguration(c.text);
    FirebaseApp::configure();
    EXPECT_EQ(FirebaseApp::app(), nullptr);
    ASSERT_EQ(logLines().size(), 1u);
    EXPECT_THAT(logLines()[0], HasSubstr("is not valid"));
    EXPECT_THAT(logLines()[0], HasSubstr(c.reason));
  }
}

// When the two flags are absent they default to true. An explicit false turns each one off.
TEST(FirebaseOptionsTest, FlagsDefaultToOnAndCanBeTurnedOff) {
  auto defaults = FirebaseOptions::fromJSON(R"({"projectID": "p", "appID": "a"})");
  ASSERT_TRUE(defaults.has_value());
  EXPECT_TRUE(defaults->analyticsCollectionEnabled);
  EXPECT_TRUE(defaults->crashReportingEnabled);
  auto off = FirebaseOptions::fromJSON(
      R"({"projectID": "p", "appID": "a", "analyticsCollectionEnabled": false,
          "crashReportingEnabled": false})");
  ASSERT_TRUE(off.has_value());
  EXPECT_FALSE(off->analyticsCollectionEnabled);
  EXPECT_FALSE(off->crashReportingEnabled);
}

}  // namespace
