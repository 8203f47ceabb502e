/*
 * Checks NSBundle::objectForInfoDictionaryKey against Resources/Info.json in a throwaway bundle
 * directory. infoString keeps only NSString results, so every other kind of answer reads as none.
 * The table covers keys, value types, and files that are missing, empty or not valid JSON objects;
 * a second test shows the file is read again on each call.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSString.h"
#include "tests/support/ScopedTemporaryDirectory.h"

namespace {

std::optional<std::string> infoString(const NSBundle& bundle, std::string_view key) {
  // The dynamic cast turns a missing value and a value of any other class alike into null.
  auto value = std::dynamic_pointer_cast<NSString>(bundle.objectForInfoDictionaryKey(key));
  if (!value) return std::nullopt;
  return value->value();
}

TEST(NSBundleInfoDictionaryTest, AnswersTextValuesAndNoneForAnythingElse) {
  struct Case {
    const char* label;
    std::optional<std::string> resource;  // Resources/Info.json; none: no such file
    std::optional<std::string> expected;  // for the key "Name"
  };
  const Case cases[] = {
      {"text value", R"({"Name": "Talvorin \u201Cdesk\u201D", "Other": "x"})",
       "Talvorin \u201Cdesk\u201D"},
      {"empty text", R"({"Name": ""})", ""},
      {"no such key", R"({"Other": "x"})", std::nullopt},
      {"number value", R"({"Name": 3})", std::nullopt},
      {"object value", R"({"Name": {"a": "b"}})", std::nullopt},
      {"not an object", R"(["Name", "x"])", std::nullopt},
      {"damaged", R"({"Name": "x")", std::nullopt},
      {"empty file", "", std::nullopt},
      {"no resource", std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // A fresh directory per case, so no case sees an earlier case's Info.json.
    talvorin::test::ScopedTemporaryDirectory bundleDirectory;
    std::filesystem::create_directories(bundleDirectory.path() / "Resources");
    if (c.resource) bundleDirectory.writeFile("Resources/Info.json", *c.resource);
    NSBundle bundle(bundleDirectory.path().string());
    EXPECT_EQ(infoString(bundle, "Name"), c.expected);
  }
}

TEST(NSBundleInfoDictionaryTest, ReadsTheResourceAnewOnEveryCall) {
  talvorin::test::ScopedTemporaryDirectory bundleDirectory;
  bundleDirectory.writeFile("Resources/Info.json", R"({"Name": "first"})");
  NSBundle bundle(bundleDirectory.path().string());
  EXPECT_EQ(infoString(bundle, "Name"), "first");
  bundleDirectory.writeFile("Resources/Info.json", R"({"Name": "second"})");
  // The same bundle object answers the new value, so nothing from the first read is kept.
  EXPECT_EQ(infoString(bundle, "Name"), "second");
}

}  // namespace
