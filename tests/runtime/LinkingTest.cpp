/*
 * Tests Linking.openURL, canOpenURL and getInitialURL on a scratch desktop that a global test
 * environment sets up once for the program. It points the XDG variables at a temporary directory
 * whose only application is a shell handler for the test scheme, which appends each URL it gets to
 * opened.txt. The tests read that file to see what was opened, and a missing handler, an https
 * link included, yields a failure with a reason.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/foundation/NSURL.h"
#include "platform/uikit/UIApplicationMain.h"
#include "platform/uikit/UIView.h"
#include "tests/support/JavaScriptRuntimeTest.h"
#include "tests/support/ReadFile.h"
#include "tests/support/ScopedTemporaryDirectory.h"

namespace talvorin::test {
namespace {

// The only scheme with a handler on the scratch desktop.
constexpr const char* kTestScheme = "talvorintest";

// The desktop these tests see: XDG directories of their own, where the only application is a
// handler for the test scheme that writes each URL it is given to a file. No real browser or
// other handler of the machine is found, so nothing outside the test ever opens.
class ScratchDesktop : public ::testing::Environment {
 public:
  // Set in SetUp, so the tests can reach the one environment that gtest owns.
  static ScratchDesktop* shared;

  void SetUp() override {
    directory_ = std::make_unique<ScopedTemporaryDirectory>();
    const auto& root = directory_->path();
    opened_ = root / "opened.txt";
    // The handler appends its first argument and a newline to opened.txt; the file's path is
    // placed inside single quotes in the script.
    const auto handler = directory_->writeFile(
        "bin/record-url", "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + opened_.string() + "'\n");
    // Made executable so the desktop entry can run it.
    chmod(handler.c_str(), 0755);
    // The entry's %u passes the URL to the handler, and NoDisplay keeps it out of menus; it claims
    // only the test scheme.
    directory_->writeFile("data/applications/talvorin-test-handler.desktop",
                          "[Desktop Entry]\nType=Application\nName=Talvorin test handler\n"
                          "Exec=" +
                              handler.string() +
                              " %u\nNoDisplay=true\n"
                              "MimeType=x-scheme-handler/" +
                              kTestScheme + ";\n");
    // Makes the entry the default handler of the test scheme.
    directory_->writeFile("config/mimeapps.list",
                          std::string("[Default Applications]\nx-scheme-handler/") + kTestScheme +
                              "=talvorin-test-handler.desktop\n");
    // An empty directory stands as the system data and config directories, so no application of
    // the machine is found.
    std::filesystem::create_directories(root / "none");
    // Set before anything reads them: GLib keeps the directories it first reads.
    setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
    setenv("XDG_DATA_DIRS", (root / "none").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
    setenv("XDG_CONFIG_DIRS", (root / "none").c_str(), 1);
    shared = this;
  }
  // Removing the directory also removes every handler, so nothing can open a URL once the tests
  // end.
  void TearDown() override { directory_.reset(); }

  std::string opened() const { return readFile(opened_); }
  const std::filesystem::path& root() const { return directory_->path(); }

 private:
  std::unique_ptr<ScopedTemporaryDirectory> directory_;
  std::filesystem::path opened_;
};
ScratchDesktop* ScratchDesktop::shared = nullptr;
// Registered at static initialisation; gtest takes ownership and calls SetUp before any test runs.
const auto* const kDesktop = ::testing::AddGlobalTestEnvironment(new ScratchDesktop);

class LinkingTest : public JavaScriptRuntimeTest {};

TEST_F(LinkingTest, OpenURLHandsTheURLToTheDefaultHandlerAndResolves) {
  const std::string url = std::string(kTestScheme) + "://open/item?id=7&mode=full";
  ASSERT_TRUE(run("Linking.openURL('" + url + "').then(v => console.log('opened ' + v));",
                  "opened undefined"));
  // The handler runs as its own process, so the file is polled until the URL shows up.
  EXPECT_TRUE(environment_.runUntil(
      [&] { return ScratchDesktop::shared->opened().find(url) != std::string::npos; }));
}

// Anything that is not a valid URL rejects with INVALID_URL and no domain; a valid URL with no
// handler, https included since the scratch desktop has no browser, rejects with OPEN_URL_FAILED
// in UIApplicationErrorDomain.
TEST_F(LinkingTest, OpenURLRejectsWithAReasonWhenItCannot) {
  struct Case {
    const char* argument;
    const char* rejection;
  } cases[] = {
      {"'not a url'", "INVALID_URL|Invalid URL: not a url|no domain"},
      {"42", "INVALID_URL|Invalid URL: 42|no domain"},
      {"undefined", "INVALID_URL|Invalid URL: undefined|no domain"},
      {"'talvorin-nohandler://x'",
       "OPEN_URL_FAILED|No application is set to open talvorin-nohandler://x|"
       "UIApplicationErrorDomain"},
      {"'https://talvorin.example/'",
       "OPEN_URL_FAILED|No application is set to open https://talvorin.example/|"
       "UIApplicationErrorDomain"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.argument);
    EXPECT_TRUE(run(std::string("Linking.openURL(") + c.argument +
                        ").then(() => console.log('resolved'), e => console.log('rejected ' +"
                        " [e.code, e.message, 'domain' in e ? e.domain : 'no domain'].join('|')));",
                    std::string("rejected ") + c.rejection));
  }
  EXPECT_EQ(capture_.count("resolved"), 0u);
}

TEST_F(LinkingTest, CanOpenURLAnswersWhetherAHandlerExists) {
  struct Case {
    const char* argument;
    const char* answer;
  } cases[] = {
      {"'talvorintest://anything'", "answer true"},
      {"'talvorin-nohandler://x'", "answer false"},
      {"'https://talvorin.example/'", "answer false"},
      {"'not a url'", "answer false"},
      {"42", "rejected INVALID_URL"},
  };
  // The handler's file before asking, compared at the end to show canOpenURL opened nothing.
  const std::string openedBefore = ScratchDesktop::shared->opened();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.argument);
    EXPECT_TRUE(run(std::string("Linking.canOpenURL(") + c.argument +
                        ").then(v => console.log('answer ' + v), e => console.log('rejected ' +"
                        " e.code));",
                    c.answer));
  }
  EXPECT_EQ(ScratchDesktop::shared->opened(), openedBefore);  // asking opens nothing
}

// Each case starts a fresh instance from a bundle written into the scratch root, with or without a
// launch link among the program's arguments; without one, getInitialURL gives null.
TEST_F(LinkingTest, GetInitialURLAnswersTheLaunchLinkHttpsToo) {
  struct Case {
    const char* launchArgument;
    const char* initial;
  } cases[] = {
      {"talvorintest://launch", "initial talvorintest://launch"},
      {"https://talvorin.example/page?id=3", "initial https://talvorin.example/page?id=3"},
      {nullptr, "initial null"},
  };
  const auto bundle = ScratchDesktop::shared->root() / "initial-url.js";
  std::ofstream(bundle) << "AppRegistry.registerComponent('Links', () => () => {"
                           "  Linking.getInitialURL().then(u => console.log('initial ' + u));"
                           "});";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.initial);
    std::string program = "Talvorin";
    std::string argument = c.launchArgument ? c.launchArgument : "";
    // When there is no link the empty string stays in the array but the count passed below is 1,
    // so it is not read.
    char* argv[] = {program.data(), argument.data()};
    auto instance = rn::RCTInstance::create(nullptr);
    instance->start("Links", std::make_shared<UIView>(), 1, NSURL::fileURLWithPath(bundle.string()),
                    UIApplicationLaunchOptionsFromArguments(c.launchArgument ? 2 : 1, argv));
    EXPECT_TRUE(waitForLog(c.initial));
    // The instance is dropped and the queues drained, so nothing left from one case runs into the
    // next.
    instance.reset();
    environment_.runUntilIdle();
  }
}

}  // namespace
}  // namespace talvorin::test
