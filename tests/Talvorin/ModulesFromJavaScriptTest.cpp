// The application's native modules as the JavaScript application meets them: small bundles run
// on a real runtime instance, with the modules that the executable registers at load time.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/avfaudio/RecordPermissionAuthority.h"
#include "platform/avfaudio/RecordPermissionCode.h"
#include "platform/avfaudio/RecordPermissionStore.h"
#include "platform/dispatch/ConcurrentQueue.h"
#include "platform/foundation/Console.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSProcessInfo.h"
#include "platform/foundation/NSString.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIWindow.h"
#include "platform/uikit/UIWindowScene.h"
#include "runtime/RCTBridgeModule.h"
#include "runtime/RCTInstance.h"
#include "tests/platform/uikit/UIKitTestApplication.h"
#include "tests/support/JavaScriptRuntimeTest.h"
#include "tests/support/ScopedDataHome.h"
#include "tests/support/ScopedEnvironmentVariable.h"
#include "tests/support/ScopedTemporaryDirectory.h"
#include "tests/support/TaskEnvironment.h"

namespace talvorin::test {
namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;

using ModulesFromJavaScriptTest = JavaScriptRuntimeTest;

// The registry lists SplashView first, then the executable's modules in the order their
// initialisers run.
TEST(ModuleRegistrationTest, SplashViewComesFirstThenTheExecutablesInitialisersInOrder) {
  std::vector<std::string> names;
  for (const Class& moduleClass : RCTGetModuleClasses()) names.push_back(moduleClass->name());
  EXPECT_THAT(names, ElementsAre("SplashView", "MicPermissionModule", "DragDropViewManager",
                                 "IOSWidgetBridge"));
}

TEST_F(ModulesFromJavaScriptTest, EveryModuleIsReachableUnderItsJavaScriptName) {
  // The second argument is the line the bundle is expected to log. DragDropViewManager is reached
  // as the view config 'DragDropView'.
  EXPECT_TRUE(
      run("const m = NativeModules;"
          "console.log('reachable',"
          "  typeof m.MicPermissionModule.checkMic, typeof m.MicPermissionModule.requestMic,"
          "  typeof m.IOSWidgetBridge.writeToAppGroup, typeof m.IOSWidgetBridge.reloadWidget,"
          "  typeof TurboModuleRegistry.get('SplashView').showSplash,"
          "  UIManager.hasViewManagerConfig('DragDropView'));",
          "reachable function function function function function true"));
}

// The permission answer lives in a state directory of the test binary's own: the application's
// authority settles on its store the first time it is used, so the directory is set once.
const std::filesystem::path& stateHome() {
  // Created once and never deleted, so the directory and XDG_STATE_HOME last for the whole
  // process; the static initialiser runs only once.
  static const auto* directory = [] {
    auto* made = new ScopedTemporaryDirectory();
    setenv("XDG_STATE_HOME", made->path().c_str(), 1);
    return made;
  }();
  return directory->path();
}

class MicPermissionFromJavaScriptTest : public ModulesFromJavaScriptTest {
 protected:
  void SetUp() override {
    // Calling stateHome here makes sure XDG_STATE_HOME is set before the store is located.
    ASSERT_FALSE(stateHome().empty());
    auto found = avfaudio::RecordPermissionStore::application();
    ASSERT_TRUE(found.has_value());
    store_.emplace(*found);
    // Clears any answer left by an earlier test.
    store_->reset();
  }
  void TearDown() override {
    // The base TearDown runs first. The queue is then drained so no completion lands after the
    // store is reset.
    ModulesFromJavaScriptTest::TearDown();
    // Completions of requests still waiting are handed to the concurrent queue when answered.
    environment_.runUntil([] { return dispatch::ConcurrentQueue::global().pendingCount() == 0; });
    store_->reset();
  }
  void record(const std::string& text) {
    // Truncates the file, so it holds exactly the given text, such as "grnt".
    std::ofstream(store_->filePath(), std::ios::trunc) << text;
  }

  std::optional<avfaudio::RecordPermissionStore> store_;
};

// The same word is expected on both sides of version 17, so in this setup both interfaces read
// this one store.
TEST_F(MicPermissionFromJavaScriptTest, CheckMicAnswersTheWordForTheStoredAnswerOnEverySystem) {
  struct Case {
    const char* version;
    const char* stored;  // nullptr: no answer on record
    const char* word;
  } cases[] = {
      {"17.0.0", "grnt", "granted"},       {"17.0.0", "deny", "denied"},
      {"17.0.0", nullptr, "undetermined"}, {"17.0.0", "oops", "unknown"},
      {"16.4.1", "grnt", "granted"},       {"16.4.1", "deny", "denied"},
      {"15.1", nullptr, "undetermined"},   {"15.1", "oops", "unknown"},
  };
  // The counter gives each case's log lines a unique tag, so a line from an earlier case cannot
  // satisfy a later one.
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.version) + " " + (c.stored ? c.stored : "none"));
    ScopedEnvironmentVariable version(NSProcessInfo::kSystemVersionVariable, c.version);
    if (c.stored) {
      record(c.stored);
    } else {
      store_->reset();
    }
    const std::string tag = "check" + std::to_string(++n);
    EXPECT_TRUE(
        run("NativeModules.MicPermissionModule.checkMic().then("
            "  w => console.log('" +
                tag +
                "', typeof w, w),"
                "  e => console.log('" +
                tag + " rejected', e.message));",
            tag + " string " + c.word));
    // A rejected promise would have logged the tag followed by " rejected".
    EXPECT_EQ(capture_.count(tag + " rejected"), 0u);
  }
}

// A stand-in for one face of the audio framework, to tell which one the module asked.
class FixedAuthority final : public avfaudio::RecordPermissionAuthority {
 public:
  explicit FixedAuthority(std::uint32_t value) : value_(value) {}
  std::uint32_t recordPermission() override { return value_; }
  void requestRecordPermission(Completion completion) override {
    // Answers at once: true exactly when the fixed value is the granted code.
    completion(value_ == avfaudio::kRecordPermissionGranted);
  }

 private:
  std::uint32_t value_;
};

TEST_F(MicPermissionFromJavaScriptTest, TheSystemVersionChoosesTheAudioInterfaceAtEveryCall) {
  // The session reports denied while the store says granted, so "granted true" shows the
  // application interface was used and "denied false" the session.
  FixedAuthority session(avfaudio::kRecordPermissionDenied);
  avfaudio::ScopedRecordPermissionAuthorityOverride sessionOverride(
      avfaudio::AudioInterface::session, session);
  record("grnt");  // what the application-level interface reports
  struct Case {
    const char* version;
    const char* answers;
  } cases[] = {
      {"17.0.0", "granted true"},
      {"16.9.9", "denied false"},
      {"18.2", "granted true"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    // The version changes between calls on the same module, so the choice of interface cannot be
    // cached.
    ScopedEnvironmentVariable version(NSProcessInfo::kSystemVersionVariable, c.version);
    const std::string tag = "gate" + std::to_string(++n);
    EXPECT_TRUE(
        run("(async () => { const m = NativeModules.MicPermissionModule;"
            "  const word = await m.checkMic(); const granted = await m.requestMic();"
            "  console.log('" +
                tag + "', word, granted); })();",
            tag + " " + c.answers));
  }
}

TEST_F(MicPermissionFromJavaScriptTest, RequestMicResolvesABooleanOnceTheUserHasAnswered) {
  ScopedEnvironmentVariable version(NSProcessInfo::kSystemVersionVariable, "17.0.0");
  record("deny");
  EXPECT_TRUE(
      run("NativeModules.MicPermissionModule.requestMic().then("
          "  g => console.log('refused', typeof g, g));",
          "refused boolean false"));

  // With no answer on record the request stays pending. globalThis.pending keeps the promise
  // reachable after the bundle ends.
  store_->reset();
  ASSERT_TRUE(
      run("globalThis.pending = NativeModules.MicPermissionModule.requestMic();"
          "pending.then(g => console.log('answered', typeof g, g));"
          "console.log('asked');",
          "asked"));
  EXPECT_EQ(capture_.count("answered"), 0u) << "no answer is on record yet";
  // Writing the granted answer is what completes the pending request; waitForLog then waits for
  // its resolution.
  ASSERT_TRUE(store_->write(avfaudio::kRecordPermissionGranted));
  EXPECT_TRUE(waitForLog("answered boolean true"));
}

class SplashFromJavaScriptTest : public ModulesFromJavaScriptTest {
 protected:
  void SetUp() override {
    // Resets the shared application so windows from earlier tests are not counted.
    resetSharedApplication();
    bundle_ =
        std::filesystem::temp_directory_path() / ("splash-js-test-" + std::to_string(getpid()));
    std::filesystem::create_directories(bundle_ / "Resources");
    std::filesystem::copy_file(
        std::filesystem::path(TALVORIN_RESOURCES_DIR) / "LaunchScreen.storyboard",
        bundle_ / "Resources" / "LaunchScreen.storyboard",
        std::filesystem::copy_options::overwrite_existing);
    // Points the main bundle at the temporary one, where the launch storyboard was copied.
    NSBundle::setMainBundlePathForTesting(bundle_.string());
    scene_ = std::make_shared<UIWindowScene>(std::make_shared<UIScreen>(CGSize{1280, 800}));
    UIApplication::sharedApplication()->setMainWindowScene(scene_);
    mainWindow_ = UIWindow::initWithFrame(CGRectMake(0, 0, 1280, 800));
    mainWindow_->makeKeyAndVisible();
  }
  void TearDown() override {
    ModulesFromJavaScriptTest::TearDown();
    environment_.fastForwardBy(1s);  // lets an overlay that is still up fade out
    mainWindow_.reset();
    resetSharedApplication();
    NSBundle::setMainBundlePathForTesting("");
    std::filesystem::remove_all(bundle_);
  }
  // Every visible window other than the main one counts, and the splash overlay is one of them.
  std::size_t visibleOverlays() const {
    std::size_t count = 0;
    for (const auto& window : UIWindow::allWindows()) {
      if (window != mainWindow_ && !window->isHidden()) ++count;
    }
    return count;
  }

  std::filesystem::path bundle_;
  std::shared_ptr<UIWindowScene> scene_;
  std::shared_ptr<UIWindow> mainWindow_;
};

TEST_F(SplashFromJavaScriptTest, ShowAndHideAnswerUndefinedAndDriveTheOverlay) {
  ASSERT_TRUE(
      run("globalThis.splash = TurboModuleRegistry.getEnforcing('SplashView');"
          "console.log('show answered', splash.showSplash() === undefined);",
          "show answered true"));
  ASSERT_TRUE(environment_.runUntil([&] { return visibleOverlays() == 1; }));
  // The overlay is shown but the main window stays key.
  EXPECT_EQ(UIWindow::keyWindow(), mainWindow_) << "the overlay does not take the key";

  ASSERT_TRUE(run("console.log('again answered', splash.showSplash() === undefined);",
                  "again answered true"));
  EXPECT_TRUE(waitForLog("⚠️ Splash already visible"));

  ASSERT_TRUE(run("console.log('hide answered', splash.hideSplash() === undefined);",
                  "hide answered true"));
  // The hide reaches the main queue, waits 0.1 s, then fades for 0.3 s.
  ASSERT_TRUE(environment_.runUntil([&] { return environment_.pendingTaskCount() > 0; }));
  environment_.fastForwardBy(399ms);
  EXPECT_EQ(capture_.count("✅ Splash Screen Hidden with fade"), 0u);
  EXPECT_EQ(visibleOverlays(), 1u);
  environment_.fastForwardBy(1ms);
  EXPECT_TRUE(waitForLog("✅ Splash Screen Hidden with fade"));
  EXPECT_EQ(visibleOverlays(), 0u);
}

TEST_F(SplashFromJavaScriptTest, HideWithNoOverlaySaysSoAndChangesNothing) {
  ASSERT_TRUE(
      run("console.log('hide answered',"
          "  TurboModuleRegistry.get('SplashView').hideSplash() === undefined);",
          "hide answered true"));
  EXPECT_TRUE(waitForLog("⚠️ No active splash window found"));
  EXPECT_EQ(visibleOverlays(), 0u);
  // No success line of any kind.
  EXPECT_EQ(capture_.count("✅"), 0u);
}

class WidgetBridgeFromJavaScriptTest : public ModulesFromJavaScriptTest {
 protected:
  static constexpr const char* kGroup = "group.com.talvorin.Talvorin.widgets";
  std::optional<std::string> storedPayload() const {
    auto store = NSUserDefaults::initWithSuiteName(kGroup);
    auto value = store ? store->stringForKey("widget_payload") : nullptr;
    return value ? std::optional(value->value()) : std::nullopt;
  }

  ScopedDataHome dataHome_;
  // Unsets the group variable, so the bridge uses the default group, which kGroup matches.
  ScopedEnvironmentVariable group_{"TALVORIN_APP_GROUP_ID", std::nullopt};
};

TEST_F(WidgetBridgeFromJavaScriptTest, WriteToAppGroupResolvesOnceThePayloadIsStored) {
  struct Case {
    const char* argument;
    std::string_view stored;
  } cases[] = {
      {"'{\"streak\":3,\"name\":\"Ana\"}'", "{\"streak\":3,\"name\":\"Ana\"}"},
      {"''", ""},
      {"null", ""},
      // A lone UTF-16 surrogate has no UTF-8 form: it is stored as U+FFFD.
      {"'a\\uD800b'",
       "a\xEF\xBF\xBD"
       "b"},
      {"' \\u0000 '", std::string_view(" \0 ", 3)},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.argument);
    const std::string tag = "write" + std::to_string(++n);
    // A successful write resolves with undefined; a rejection would log its code instead.
    ASSERT_TRUE(run(std::string("NativeModules.IOSWidgetBridge.writeToAppGroup(") + c.argument +
                        ").then(v => console.log('" + tag +
                        "', v === undefined),"
                        "  e => console.log('" +
                        tag + " rejected', e.code));",
                    tag + " true"));
    EXPECT_EQ(storedPayload(), c.stored);
  }
}

TEST_F(WidgetBridgeFromJavaScriptTest, WriteToAppGroupRejectsWithItsCodeWhenTheStoreCannotOpen) {
  const auto container = NSUserDefaults::storePathForSuiteName(kGroup)->parent_path();
  std::filesystem::create_directories(container.parent_path());
  // A file where the group's container directory belongs makes opening fail. The rejection reaches
  // JavaScript as an Error carrying the code and message.
  std::ofstream(container) << "in the way";
  EXPECT_TRUE(
      run("NativeModules.IOSWidgetBridge.writeToAppGroup('{}').then("
          "  () => console.log('resolved'),"
          "  e => console.log('rejected', e instanceof Error, e.code, e.message));",
          std::string("rejected true APP_GROUP_ERROR Cannot open App Group: ") + kGroup));
  EXPECT_EQ(capture_.count("resolved"), 0u);
}

}  // namespace
}  // namespace talvorin::test
