/*
 * Checks how the process reports the operating-system version. It is read from an environment
 * variable each time it is asked, with 18.0.0 whenever the variable is unset or not a version, and
 * compared part by part. An unreadable value is logged once rather than at every question.
 */
#include "platform/foundation/NSProcessInfo.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/foundation/Console.h"
#include "tests/support/ScopedEnvironmentVariable.h"

namespace {

using talvorin::test::ScopedEnvironmentVariable;

// Formats as major.minor.patch, so "15.1" in the environment shows as "15.1.0".
std::string describe(const NSOperatingSystemVersion& version) {
  return std::to_string(version.majorVersion) + "." + std::to_string(version.minorVersion) + "." +
         std::to_string(version.patchVersion);
}

TEST(NSProcessInfoTest, SystemVersionComesFromTheEnvironmentWithADefaultForAnythingElse) {
  struct Case {
    std::optional<std::string> variable;
    std::string expected;
  };
  const Case cases[] = {
      {std::nullopt, "18.0.0"}, {"17.0.0", "17.0.0"},
      {"16.7.2", "16.7.2"},     {"15.1", "15.1.0"},
      {"17", "17.0.0"},         {"26.10.300", "26.10.300"},
      {"", "18.0.0"},           {"x", "18.0.0"},
      {"17.0.0.1", "18.0.0"},   {"17..0", "18.0.0"},
      {"17.0.", "18.0.0"},      {"-1.0.0", "18.0.0"},
      {"+17.0.0", "18.0.0"},    {" 17.0.0", "18.0.0"},
      {"17.0.0 ", "18.0.0"},    {"99999999999999999999999", "18.0.0"},
  };
  // One to three dot-separated decimal parts are accepted, and missing parts are zero. Signs,
  // blanks, empty or extra parts and a number too big to hold all give the default.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.variable.value_or("(unset)"));
    // Sets the variable, or unsets it for std::nullopt, for the body of one case only.
    ScopedEnvironmentVariable version(NSProcessInfo::kSystemVersionVariable, c.variable);
    EXPECT_EQ(describe(NSProcessInfo::processInfo()->operatingSystemVersion()), c.expected);
  }
}

TEST(NSProcessInfoTest, AtLeastComparesMajorThenMinorThenPatch) {
  struct Case {
    const char* running;
    NSOperatingSystemVersion required;
    bool expected;
  };
  const Case cases[] = {
      {"17.0.0", {17, 0, 0}, true},   {"17.0.0", {17, 0, 1}, false},
      {"17.0.0", {16, 99, 99}, true}, {"17.0.0", {17, 1, 0}, false},
      {"16.9.9", {17, 0, 0}, false},  {"17.0.1", {17, 0, 0}, true},
      {"18.0.0", {17, 0, 0}, true},   {"15.1.0", {15, 1, 0}, true},
      {"16.10.0", {16, 9, 0}, true},  {"16.10.0", {16, 11, 0}, false},
  };
  // Comparison is numeric and part by part, so 16.10.0 is above 16.9.0 even though it sorts below
  // it as text.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.running) + " >= " + describe(c.required));
    ScopedEnvironmentVariable version(NSProcessInfo::kSystemVersionVariable, c.running);
    EXPECT_EQ(NSProcessInfo::processInfo()->isOperatingSystemAtLeastVersion(c.required),
              c.expected);
  }
}

TEST(NSProcessInfoTest, VersionIsReadAnewOnEveryCall) {
  auto info = NSProcessInfo::processInfo();
  // processInfo answers one shared object, yet that object sees changes to the variable made after
  // it was obtained.
  EXPECT_EQ(info, NSProcessInfo::processInfo());
  {
    ScopedEnvironmentVariable version(NSProcessInfo::kSystemVersionVariable, "16.0.0");
    EXPECT_FALSE(info->isOperatingSystemAtLeastVersion({17, 0, 0}));
  }
  ScopedEnvironmentVariable version(NSProcessInfo::kSystemVersionVariable, "17.0.0");
  EXPECT_TRUE(info->isOperatingSystemAtLeastVersion({17, 0, 0}));
}

}  // namespace

namespace {

TEST(NSProcessInfoTest, AnUnreadableSettingIsReportedOnceNotAtEveryQuestion) {
  console::Capture capture;
  ScopedEnvironmentVariable version(NSProcessInfo::kSystemVersionVariable, "seventeen");
  // Three questions with the same unreadable value must log the message exactly once.
  for (int i = 0; i < 3; ++i) NSProcessInfo::processInfo()->operatingSystemVersion();
  EXPECT_EQ(capture.count(
                "TALVORIN_SYSTEM_VERSION \"seventeen\" is not a system version; using the default"),
            1u);
  // A readable value afterwards adds no line, so the console still holds just the one.
  ScopedEnvironmentVariable readable(NSProcessInfo::kSystemVersionVariable, "17.2");
  NSProcessInfo::processInfo()->operatingSystemVersion();
  EXPECT_EQ(capture.lines().size(), 1u);
}

}  // namespace
