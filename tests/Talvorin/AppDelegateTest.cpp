/*
 * Tests AppDelegate's launch against a temporary app bundle whose main.jsbundle logs "app ran"
 * when the registered component runs. Each test gets a fresh shared UIApplication, a fresh
 * AppDelegate and a TaskEnvironment. Tests drain the environment's queued work with runUntilIdle
 * or runUntil to observe what launch defers. A class registered under the name SplashView counts
 * showSplash calls, so the delegate's splash request is observed without any overlay.
 */
#include "Talvorin/AppDelegate.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>

#include "generated/RCTAppDependencyProvider.h"
#include "platform/foundation/Console.h"
#include "platform/foundation/LoadOrder.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSUserActivity.h"
#include "platform/foundation/ObjCClassBuilder.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UISceneSizeRestrictions.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIViewController.h"
#include "platform/uikit/UIWindowScene.h"
#include "tests/support/ScopedDataHome.h"
#include "tests/support/ScopedEnvironmentVariable.h"
#include "tests/support/ScopedTemporaryDirectory.h"
#include "tests/support/TaskEnvironment.h"

namespace talvorin::test {
namespace {

// Stands in for the splash module, found by name as the real one is.
class RecordingSplash : public NSObject {
 public:
  // The class and its count outlive each test, so SetUp resets the count to 0.
  static int shows;
};
int RecordingSplash::shows = 0;

TALVORIN_AT_LOAD(TALVORIN_LOAD_CLASSES, registerRecordingSplash) {
  ObjCClassBuilder<RecordingSplash>("SplashView")
      .classMethod("sharedInstance",
                   [] {
                     // One instance for the whole process, returned by every sharedInstance call.
                     static auto shared = std::make_shared<RecordingSplash>();
                     return shared;
                   })
      .method("showSplash", [](RecordingSplash&) { ++RecordingSplash::shows; })
      .registerClass();
}

class AppDelegateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RecordingSplash::shows = 0;
    // The delegate finds its bundle as Resources/main.jsbundle under the main bundle path, as
    // TheBundleIsTheMainJsbundleResourceAskedAnewEachTime checks.
    std::filesystem::create_directories(bundle_.path() / "Resources");
    std::ofstream(bundle_.path() / "Resources" / "main.jsbundle")
        << "AppRegistry.registerComponent('Talvorin', () => () => console.log('app ran'));";
    NSBundle::setMainBundlePathForTesting(bundle_.path().string());
    application_ = UIApplication::installSharedApplication(std::make_shared<UIApplication>());
  }
  void TearDown() override {
    // Drops the delegate first and then drains the queue, so pending work finishes while the
    // temporary directories and environment variables still exist.
    delegate_.reset();
    environment_.runUntilIdle();
    NSBundle::setMainBundlePathForTesting("");
  }

  void useScene(bool offersSizeRestrictions) {
    UIWindowScene::Options options;
    options.offersSizeRestrictions = offersSizeRestrictions;
    scene_ = std::make_shared<UIWindowScene>(UIScreen::mainScreen(), options);
    application_->setMainWindowScene(scene_);
  }

  // Declared first, so it is destroyed last, after every other member.
  TaskEnvironment environment_;
  ScopedDataHome dataHome_;
  ScopedTemporaryDirectory stateHome_;
  // Initialized after stateHome_ because members initialize in declaration order, and this one
  // reads that path.
  ScopedEnvironmentVariable stateHomeVariable_{"XDG_STATE_HOME", stateHome_.path().string()};
  // Fixes the screen size that the launch test expects as the window's bounds, 1280 by 800.
  ScopedEnvironmentVariable screen_{"TALVORIN_SCREEN_SIZE", "1280x800"};
  ScopedTemporaryDirectory bundle_;
  std::shared_ptr<UIApplication> application_;
  std::shared_ptr<UIWindowScene> scene_;
  std::shared_ptr<AppDelegate> delegate_ = std::make_shared<AppDelegate>();
};

TEST_F(AppDelegateTest, LaunchBuildsTheRuntimeAndOpensTheMainWindow) {
  useScene(true);
  // A nonzero badge, so the launch's reset to 0 can be seen.
  application_->setApplicationIconBadgeNumber(7);
  console::Capture capture;

  EXPECT_TRUE(delegate_->didFinishLaunchingWithOptions(*application_, nullptr));

  EXPECT_EQ(application_->applicationIconBadgeNumber(), 0);
  ASSERT_TRUE(delegate_->reactNativeDelegate());
  ASSERT_TRUE(delegate_->reactNativeFactory());
  EXPECT_EQ(delegate_->reactNativeFactory()->delegate(), delegate_->reactNativeDelegate());
  EXPECT_TRUE(std::dynamic_pointer_cast<RCTAppDependencyProvider>(
      delegate_->reactNativeDelegate()->dependencyProvider()));

  auto window = delegate_->window();
  ASSERT_TRUE(window);
  EXPECT_EQ(window->bounds().size.width, 1280);
  EXPECT_EQ(window->bounds().size.height, 800);
  EXPECT_TRUE(window->isKeyWindow());
  ASSERT_TRUE(window->rootViewController());
  EXPECT_EQ(window->rootViewController()->view()->bounds().size.width, 1280);
  EXPECT_EQ(delegate_->reactNativeFactory()->launchOptions(), nullptr);

  // Launch returns before the bundle runs; this drains work until the script's console.log line
  // has been captured.
  EXPECT_TRUE(environment_.runUntil([&] { return capture.count("app ran") > 0; }));
}

TEST_F(AppDelegateTest, TheMinimumSizeIsSetOnlyWhereTheSceneOffersRestrictions) {
  struct Case {
    const char* name;
    bool hasScene;
    bool offersRestrictions;
  } cases[] = {
      {"restrictions", true, true}, {"no restrictions", true, false}, {"no scene", false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    scene_.reset();
    application_->setMainWindowScene(nullptr);
    if (c.hasScene) useScene(c.offersRestrictions);
    delegate_ = std::make_shared<AppDelegate>();
    EXPECT_TRUE(delegate_->didFinishLaunchingWithOptions(*application_, nullptr));
    ASSERT_TRUE(delegate_->window());
    if (c.offersRestrictions) {
      auto minimum = scene_->sizeRestrictions()->minimumSize();
      EXPECT_EQ(minimum.width, 1024);
      EXPECT_EQ(minimum.height, 768);
    } else if (scene_) {
      EXPECT_EQ(scene_->sizeRestrictions(), nullptr);
    }
    // Drains each launch's queued work before the next case replaces the delegate.
    environment_.runUntilIdle();
  }
}

TEST_F(AppDelegateTest, LaunchOptionsReachTheRuntimeUnchanged) {
  auto options = NSDictionary::make(
      {{"UIApplicationLaunchOptionsURLKey", NSURL::URLWithString("talvorin://start")},
       {"custom", NSString::make("kept")}});
  delegate_->didFinishLaunchingWithOptions(*application_, options);
  // Compared by identity: the factory holds the same dictionary object, and its count shows that
  // no keys were added.
  EXPECT_EQ(delegate_->reactNativeFactory()->launchOptions(), options);
  EXPECT_EQ(options->count(), 2u);
}

TEST_F(AppDelegateTest, TheSplashIsAskedForOnALaterTurnOfTheMainQueue) {
  delegate_->didFinishLaunchingWithOptions(*application_, nullptr);
  // Nothing is asked during launch itself; the request comes from queued work that the drain runs
  // exactly once.
  EXPECT_EQ(RecordingSplash::shows, 0);
  environment_.runUntilIdle();
  EXPECT_EQ(RecordingSplash::shows, 1);
}

TEST_F(AppDelegateTest, AnOpenedURLIsPrintedOnceThenForwarded) {
  delegate_->didFinishLaunchingWithOptions(*application_, nullptr);
  console::Capture capture;
  EXPECT_TRUE(
      delegate_->openURL(*application_, NSURL::URLWithString("talvorin://item/42?x=1"), nullptr));
  // Exactly one line on standard output, carrying the full URL with its query.
  EXPECT_THAT(
      capture.texts(console::Stream::standardOutput),
      ::testing::ElementsAre("\xF0\x9F\x94\x97 AppDelegate openURL fired: talvorin://item/42?x=1"));
}

TEST_F(AppDelegateTest, AContinuedActivityIsForwardedAndAnswered) {
  delegate_->didFinishLaunchingWithOptions(*application_, nullptr);
  console::Capture capture;
  for (const char* type : {NSUserActivityTypeBrowsingWeb, "com.talvorin.handoff"}) {
    SCOPED_TRACE(type);
    auto activity = std::make_shared<NSUserActivity>(type);
    activity->setWebpageURL(NSURL::URLWithString("https://talvorin.example/page"));
    bool restored = false;
    // Both activity types are accepted; the restoration handler is not called during the call, and
    // nothing is printed.
    EXPECT_TRUE(delegate_->continueUserActivity(
        *application_, activity, [&](std::shared_ptr<NSArray>) { restored = true; }));
    EXPECT_FALSE(restored);
  }
  EXPECT_TRUE(capture.texts(console::Stream::standardOutput).empty());
}

TEST_F(AppDelegateTest, TheBundleIsTheMainJsbundleResourceAskedAnewEachTime) {
  ReactNativeDelegate delegate;
  auto url = delegate.bundleURL();
  ASSERT_TRUE(url);
  EXPECT_EQ(url->path(), (bundle_.path() / "Resources" / "main.jsbundle").string());
  EXPECT_EQ(delegate.sourceURLForBridge(nullptr)->path(), url->path());

  // Once the file is removed, both lookups return null, so the location is not cached.
  std::filesystem::remove(bundle_.path() / "Resources" / "main.jsbundle");
  EXPECT_EQ(delegate.bundleURL(), nullptr);
  EXPECT_EQ(delegate.sourceURLForBridge(nullptr), nullptr);
}

TEST(AppDelegateClassTest, IsRegisteredUnderItsModuleQualifiedName) {
  // Both classes are found by their module-qualified names.
  EXPECT_EQ(NSStringFromClass(AppDelegateClass()), "Talvorin.AppDelegate");
  EXPECT_TRUE(NSClassFromString("Talvorin.ReactNativeDelegate"));
}

}  // namespace
}  // namespace talvorin::test
