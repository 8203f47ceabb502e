/*
 * Checks how the initial URL is taken from the launch options: options are built from command-line
 * style arguments, or from a user activity dictionary, and passed to RCTLaunchURLFromOptions. The
 * argument cases expect a URL argument to come back unchanged, a file path to become a
 * percent-encoded file URL, and no argument or text that is not a URL to give an empty string.
 */
#include "runtime/RCTLaunchURL.h"

#include <gtest/gtest.h>

#include "platform/uikit/UIApplicationMain.h"

namespace talvorin::test {
namespace {

// The vector is taken by value so data() yields mutable char pointers; they point into that copy
// and stay valid for the whole call.
std::string launchURLOf(std::vector<std::string> arguments) {
  std::vector<char*> argv;
  for (auto& argument : arguments) argv.push_back(argument.data());
  return RCTLaunchURLFromOptions(
      UIApplicationLaunchOptionsFromArguments(static_cast<int>(argv.size()), argv.data()));
}

TEST(RCTLaunchURLTest, TheInitialURLIsTheLinkTheApplicationWasLaunchedWith) {
  struct Case {
    std::vector<std::string> arguments;
    std::string initialURL;
  } cases[] = {
      {{"Talvorin"}, ""},
      {{"Talvorin", "talvorin://open?x=1"}, "talvorin://open?x=1"},
      {{"Talvorin", "https://talvorin.example/page?id=3"}, "https://talvorin.example/page?id=3"},
      {{"Talvorin", "/tmp/a b.png"}, "file:///tmp/a%20b.png"},
      {{"Talvorin", "not a url"}, ""},
  };
  for (const Case& c : cases) {
    // Traces the last argument so a failure names its case; in the first case that is the program
    // name.
    SCOPED_TRACE(c.arguments.back());
    EXPECT_EQ(launchURLOf(c.arguments), c.initialURL);
  }
}

TEST(RCTLaunchURLTest, AnActivityOtherThanWebBrowsingGivesNoURL) {
  // The activity carries a webpage URL, but its type is not web browsing, so no URL is expected.
  auto activity = std::make_shared<NSUserActivity>("com.talvorin.reading");
  activity->setWebpageURL(NSURL::URLWithString("https://talvorin.example/"));
  auto options = NSDictionary::make(
      {{UIApplicationLaunchOptionsUserActivityDictionaryKey,
        NSDictionary::make({{UIApplicationLaunchOptionsUserActivityKey, activity}})}});
  EXPECT_EQ(RCTLaunchURLFromOptions(options), "");
  // Null options give an empty string as well.
  EXPECT_EQ(RCTLaunchURLFromOptions(nullptr), "");
}

}  // namespace
}  // namespace talvorin::test
