/*
 * Drives the SplashView singleton on a task environment whose clock each test advances. Each test
 * starts with a fresh shared application, a temporary bundle holding a copy of
 * LaunchScreen.storyboard, one 1280×800 scene and a key main window. Overlays are the windows
 * other than the main window. logged() reads the NSLog lines captured from standard error. The
 * tests pin the timing of a hide: the fade starts 100 ms after the hide and lasts 300 ms, after
 * which the overlay is released and one line is logged.
 */
#include "splash/SplashView.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>
#include <vector>

#include "platform/foundation/Console.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSString.h"
#include "platform/foundation/NSValue.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIViewController.h"
#include "platform/uikit/UIWindow.h"
#include "platform/uikit/UIWindowScene.h"
#include "runtime/RCTBridgeModule.h"
#include "tests/platform/uikit/UIKitTestApplication.h"
#include "tests/support/TaskEnvironment.h"

namespace {

using namespace std::chrono_literals;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// These are the exact messages SplashView logs, compared after logged() strips the NSLog prefix.
constexpr const char* kAlreadyVisible = "⚠️ Splash already visible";
constexpr const char* kNoSplashWindow = "⚠️ No active splash window found";
constexpr const char* kFailedToLoad = "❌ Failed to load LaunchScreen";
constexpr const char* kNoScene = "❌ No active window scene found";
constexpr const char* kHidden = "✅ Splash Screen Hidden with fade";

class SplashViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    talvorin::test::resetSharedApplication();
    // The process id in the name keeps test processes that run at the same time from sharing a
    // bundle.
    bundle = std::filesystem::temp_directory_path() / ("splash-test-" + std::to_string(getpid()));
    std::filesystem::create_directories(bundle / "Resources");
    // overwrite_existing keeps copy_file from failing when a copy is already at that path.
    std::filesystem::copy_file(
        std::filesystem::path(TALVORIN_RESOURCES_DIR) / "LaunchScreen.storyboard",
        bundle / "Resources" / "LaunchScreen.storyboard",
        std::filesystem::copy_options::overwrite_existing);
    NSBundle::setMainBundlePathForTesting(bundle.string());

    // The scene's screen and the main window have the same 1280×800 size, so an overlay that
    // covers the scene has the main window's frame.
    scene = std::make_shared<UIWindowScene>(std::make_shared<UIScreen>(CGSize{1280, 800}));
    UIApplication::sharedApplication()->setMainWindowScene(scene);
    mainWindow = UIWindow::initWithFrame(CGRectMake(0, 0, 1280, 800));
    // The main window holds the key; the tests check that an overlay never takes it.
    mainWindow->makeKeyAndVisible();
  }

  void TearDown() override {
    // Let any overlay that is still up fade out, so that the next test starts with none.
    splash().hideSplash();
    environment.fastForwardBy(1s);
    mainWindow.reset();
    talvorin::test::resetSharedApplication();
    NSBundle::setMainBundlePathForTesting("");
    std::filesystem::remove_all(bundle);
    // Runs after mainWindow is released, so any window still alive is an overlay that something
    // still references.
    EXPECT_THAT(UIWindow::allWindows(), IsEmpty()) << "an overlay window was left alive";
  }

  SplashView& splash() { return *SplashView::sharedInstance(); }

  // The messages logged so far, without NSLog's prefix.
  std::vector<std::string> logged() const {
    std::vector<std::string> messages;
    for (const auto& line : capture.texts(console::Stream::standardError)) {
      messages.push_back(line.substr(line.find("] ") + 2));
    }
    return messages;
  }

  std::vector<std::shared_ptr<UIWindow>> overlays() const {
    std::vector<std::shared_ptr<UIWindow>> windows;
    for (const auto& window : UIWindow::allWindows()) {
      // Keeps allWindows order, so a single overlay is at index 0.
      if (window != mainWindow) windows.push_back(window);
    }
    return windows;
  }

  static bool isShown(const std::shared_ptr<UIWindow>& window) {
    return window != nullptr && !window->isHidden();
  }

  // The alpha of the window's content; -1 for no window or no content.
  static double contentAlpha(const std::shared_ptr<UIWindow>& window) {
    if (!window) return -1;
    auto controller = window->rootViewController();
    // The -1 result tells a missing window apart from fully transparent content, which is 0.
    return controller ? controller->view()->alpha() : -1;
  }

  std::shared_ptr<UIWindow> onlyOverlay() const {
    auto windows = overlays();
    // Null for zero overlays or for several, so one assertion covers both cases.
    return windows.size() == 1 ? windows[0] : nullptr;
  }

  talvorin::test::TaskEnvironment environment;
  console::Capture capture;
  std::filesystem::path bundle;
  std::shared_ptr<UIWindowScene> scene;
  std::shared_ptr<UIWindow> mainWindow;
};

TEST_F(SplashViewTest, ShowCoversTheSceneAboveAlertLevelWithoutTakingTheKey) {
  splash().showSplash();

  auto overlay = onlyOverlay();
  ASSERT_NE(overlay, nullptr) << "the overlay is up when showSplash returns on the main thread";
  EXPECT_FALSE(overlay->isHidden());
  EXPECT_EQ(overlay->windowLevel(), UIWindowLevelAlert + 1.0);
  EXPECT_EQ(overlay->windowScene(), scene);
  EXPECT_EQ(overlay->frame(), CGRectMake(0, 0, 1280, 800));
  ASSERT_NE(overlay->rootViewController(), nullptr);
  EXPECT_EQ(overlay->rootViewController()->view()->tag(), 1) << "the LaunchScreen content";
  EXPECT_EQ(overlay->rootViewController()->view()->frame(), overlay->bounds());
  EXPECT_TRUE(mainWindow->isKeyWindow());
  EXPECT_FALSE(overlay->isKeyWindow());
  EXPECT_THAT(logged(), IsEmpty());
}

TEST_F(SplashViewTest, HideFadesAfterATenthOfASecondAndRemovesTheOverlayAfterTheFade) {
  splash().showSplash();
  // Weak references, so the test itself keeps nothing alive and can observe the release.
  std::weak_ptr<UIWindow> overlay;
  std::weak_ptr<UIViewController> content;
  if (auto window = onlyOverlay()) {
    overlay = window;
    content = window->rootViewController();
  }
  ASSERT_NE(content.lock(), nullptr);

  splash().hideSplash();
  EXPECT_EQ(contentAlpha(overlay.lock()), 1.0) << "hide returns at once";
  // runUntilIdle runs the posted hide. The wait then starts: alpha is still 1 at 99 ms and becomes
  // 0 at 100 ms, when the fade begins, while the window stays shown for the 300 ms animation.
  environment.runUntilIdle();
  environment.fastForwardBy(99ms);
  EXPECT_EQ(contentAlpha(overlay.lock()), 1.0);
  environment.fastForwardBy(1ms);
  EXPECT_EQ(contentAlpha(overlay.lock()), 0.0);
  EXPECT_TRUE(isShown(overlay.lock()));
  environment.fastForwardBy(299ms);
  EXPECT_NE(overlay.lock(), nullptr);
  EXPECT_THAT(logged(), IsEmpty());

  // This is 400 ms after the hide (99 + 1 + 299 + 1), when the completion releases the overlay and
  // logs once.
  environment.fastForwardBy(1ms);
  EXPECT_EQ(overlay.lock(), nullptr) << "window released by both references";
  EXPECT_EQ(content.lock(), nullptr) << "content released";
  EXPECT_THAT(logged(), ElementsAre(kHidden));
  EXPECT_TRUE(mainWindow->isKeyWindow());
}

TEST_F(SplashViewTest, AFadeCutShortEndsTheSameWay) {
  splash().showSplash();
  std::weak_ptr<UIWindow> overlay = onlyOverlay();
  ASSERT_NE(overlay.lock(), nullptr);
  splash().hideSplash();
  environment.runUntilIdle();
  environment.fastForwardBy(150ms);
  ASSERT_EQ(contentAlpha(overlay.lock()), 0.0) << "the fade is running";

  // Removing the running animation ends the fade early, and its completion still removes the
  // overlay and logs once.
  overlay.lock()->rootViewController()->view()->removeAllAnimations();
  environment.runUntilIdle();
  EXPECT_EQ(overlay.lock(), nullptr) << "removed as after a finished fade";
  EXPECT_THAT(logged(), ElementsAre(kHidden));
  environment.fastForwardBy(1s);
  EXPECT_THAT(logged(), ElementsAre(kHidden)) << "and only once";
}

TEST_F(SplashViewTest, ShowIsRefusedWhileTheOverlayIsUpOrFadingThenWorksAgain) {
  splash().showSplash();
  auto first = onlyOverlay();
  ASSERT_NE(first, nullptr);
  auto firstContent = first->rootViewController();
  // This second show is refused while the first overlay is up, and the third show at 200 ms is
  // refused while it fades.
  splash().showSplash();
  splash().hideSplash();
  environment.runUntilIdle();
  environment.fastForwardBy(200ms);
  splash().showSplash();
  EXPECT_EQ(overlays().size(), 1u);
  EXPECT_THAT(logged(), ElementsAre(kAlreadyVisible, kAlreadyVisible));

  environment.fastForwardBy(200ms);
  // At 400 ms the overlay is hidden but still listed, because first holds it. Only after that
  // reference goes can a new show succeed.
  EXPECT_TRUE(first->isHidden());
  EXPECT_THAT(overlays(), ElementsAre(first)) << "kept alive only by this test";
  first.reset();
  splash().showSplash();
  auto second = onlyOverlay();
  ASSERT_NE(second, nullptr);
  EXPECT_NE(second->rootViewController(), firstContent) << "a new controller from the storyboard";
  EXPECT_EQ(contentAlpha(second), 1.0);
}

TEST_F(SplashViewTest, HideWithoutAnOverlayOnlyLogs) {
  splash().hideSplash();
  environment.runUntilIdle();
  EXPECT_THAT(logged(), ElementsAre(kNoSplashWindow));
  EXPECT_EQ(environment.pendingTaskCount(), 0u) << "no fade is scheduled";
}

// The earlier hide finds nothing and schedules nothing, so it cannot take down an overlay shown
// later.
TEST_F(SplashViewTest, AHideBeforeTheShowLeavesTheLaterOverlayUp) {
  splash().hideSplash();
  environment.runUntilIdle();
  splash().showSplash();
  environment.fastForwardBy(5s);
  EXPECT_NE(onlyOverlay(), nullptr);
  EXPECT_THAT(logged(), ElementsAre(kNoSplashWindow));
}

// Each hide schedules its own fade, so one overlay gives two completions and two log lines.
TEST_F(SplashViewTest, TwoHidesRunTwoFadesAndTwoCompletions) {
  splash().showSplash();
  splash().hideSplash();
  splash().hideSplash();
  environment.runUntilIdle();
  environment.fastForwardBy(400ms);
  EXPECT_THAT(overlays(), IsEmpty());
  EXPECT_THAT(logged(), ElementsAre(kHidden, kHidden));
}

TEST_F(SplashViewTest, ALateFadeLeavesAnOverlayShownAfterItsOwnWentAway) {
  splash().showSplash();
  splash().hideSplash();
  environment.runUntilIdle();
  environment.fastForwardBy(50ms);
  // The first fade completes at 400 ms. At 410 ms (50 + 360) the overlay list is empty and a new
  // show goes up. The second completion at 450 ms must leave that newer overlay shown at alpha 1.
  splash().hideSplash();  // fades at 150 ms, completes at 450 ms
  environment.runUntilIdle();
  environment.fastForwardBy(360ms);
  EXPECT_THAT(overlays(), IsEmpty());
  splash().showSplash();
  auto newer = onlyOverlay();
  ASSERT_NE(newer, nullptr);

  environment.fastForwardBy(100ms);
  EXPECT_FALSE(newer->isHidden());
  EXPECT_EQ(contentAlpha(newer), 1.0);
  EXPECT_THAT(logged(), ElementsAre(kHidden, kHidden));
  newer.reset();
  splash().hideSplash();
  environment.fastForwardBy(400ms);
  EXPECT_THAT(overlays(), IsEmpty()) << "the next hide takes the newer overlay away";
}

// Every case fails on both shows, so nothing is kept between attempts.
TEST_F(SplashViewTest, AStoryboardWithoutAnInitialControllerIsReportedOnEveryShow) {
  struct Case {
    const char* what;
    const char* text;  // null: no storyboard file
  };
  const Case cases[] = {
      {"no initial view controller", "{}"},
      {"invalid document", "{\"initialViewController\": "},
      {"no storyboard", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    capture.clear();
    const auto path = bundle / "Resources" / "LaunchScreen.storyboard";
    std::filesystem::remove(path);
    // With a null text, no file is written, so the storyboard is missing.
    if (c.text) std::ofstream(path) << c.text;
    splash().showSplash();
    splash().showSplash();
    EXPECT_THAT(overlays(), IsEmpty());
    EXPECT_THAT(logged(), ElementsAre(kFailedToLoad, kFailedToLoad));
  }
}

TEST_F(SplashViewTest, TheFirstForegroundSceneIsTakenWhetherActiveOrInactive) {
  using State = UISceneActivationState;
  struct Case {
    const char* what;
    std::vector<State> states;
    int expectedScene;  // -1: none qualifies
  };
  const Case cases[] = {
      {"inactive before active", {State::foregroundInactive, State::foregroundActive}, 0},
      {"background passed over", {State::background, State::foregroundActive}, 1},
      {"unattached passed over", {State::unattached, State::foregroundInactive}, 1},
      {"only background", {State::background, State::unattached}, -1},
      {"no scene", {}, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh shared application per case means only the scenes this case connects can be chosen.
    talvorin::test::resetSharedApplication();
    capture.clear();
    std::vector<std::shared_ptr<UIWindowScene>> scenes;
    for (State state : c.states) {
      scenes.push_back(std::make_shared<UIWindowScene>(
          std::make_shared<UIScreen>(CGSize{100.0 + static_cast<double>(scenes.size()), 100}),
          UIWindowScene::Options{.activationState = state}));
      UIApplication::sharedApplication()->connectScene(scenes.back());
    }
    splash().showSplash();
    if (c.expectedScene < 0) {
      EXPECT_THAT(overlays(), IsEmpty());
      EXPECT_THAT(logged(), ElementsAre(kNoScene));
      continue;
    }
    auto overlay = onlyOverlay();
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(overlay->windowScene(), scenes[c.expectedScene]);
    EXPECT_EQ(overlay->frame(), scenes[c.expectedScene]->screen()->bounds());
    overlay.reset();
    // Hides the overlay and waits a second, so the next case starts with none.
    splash().hideSplash();
    environment.fastForwardBy(1s);
  }
}

TEST_F(SplashViewTest, AfterNoSceneWasFoundALaterShowTriesAgain) {
  // While backgrounded, the show logs kNoScene, and the hide finds no splash window. After the
  // scene is foregrounded, a show succeeds.
  scene->setActivationState(UISceneActivationState::background);
  splash().showSplash();
  splash().hideSplash();
  environment.runUntilIdle();
  scene->setActivationState(UISceneActivationState::foregroundActive);
  splash().showSplash();
  EXPECT_NE(onlyOverlay(), nullptr);
  EXPECT_THAT(logged(), ElementsAre(kNoScene, kNoSplashWindow));
}

TEST_F(SplashViewTest, ShowFromAnotherThreadReturnsAfterTheMainThreadShowedIt) {
  std::atomic<bool> returned{false};
  std::thread caller([&] {
    splash().showSplash();
    returned = true;
  });
  // The other thread's show returns only once the main thread has run it, so the test pumps
  // main-thread work until the flag is set.
  EXPECT_TRUE(environment.runUntil([&] { return returned.load(); }));
  caller.join();
  EXPECT_NE(onlyOverlay(), nullptr);
}

TEST_F(SplashViewTest, SharedInstanceIsOneObjectFromEveryThread) {
  std::vector<std::shared_ptr<SplashView>> answers(8);
  std::vector<std::thread> threads;
  for (auto& answer : answers) {
    // Eight threads ask at the same time; every answer must be the object the test thread gets
    // afterwards.
    threads.emplace_back([&answer] { answer = SplashView::sharedInstance(); });
  }
  for (auto& thread : threads) thread.join();
  for (const auto& answer : answers) EXPECT_EQ(answer, SplashView::sharedInstance());
}

TEST_F(SplashViewTest, TheLaunchTaskReachesItByNamesAlone) {
  Class cls = NSClassFromString("SplashView");
  ASSERT_NE(cls, nullptr);
  ASSERT_TRUE(cls->isSubclassOfClass(*NSClassFromString("NSObject")));
  // Reaches the class, the singleton and showSplash only by their names.
  Id instance = cls->performSelector("sharedInstance");
  ASSERT_NE(instance, nullptr);
  EXPECT_EQ(instance, SplashView::sharedInstance());
  EXPECT_EQ(cls->performSelector("sharedInstance"), instance);
  instance->performSelector("showSplash");
  EXPECT_NE(onlyOverlay(), nullptr);
}

TEST_F(SplashViewTest, IsRegisteredWithTheRuntimeUnderItsClassName) {
  Class cls = NSClassFromString("SplashView");
  ASSERT_NE(cls, nullptr);
  EXPECT_EQ(NSStringFromClass(cls), "SplashView");
  // ElementsAre requires the module list to hold exactly this class, once.
  EXPECT_THAT(RCTGetModuleClasses(), ElementsAre(cls)) << "registered once, by the load method";
  auto name = std::dynamic_pointer_cast<NSString>(cls->performSelector("moduleName"));
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(name->value(), "");
  EXPECT_FALSE(cls->respondsToSelector("requiresMainQueueSetup"));
  EXPECT_TRUE(cls->instancesRespondToSelector("getTurboModule:"));

  struct Case {
    const char* selector;
    const char* objcName;
  };
  const Case cases[] = {{"__rct_export__200", "showSplash"}, {"__rct_export__711", "hideSplash"}};
  std::set<std::string> exported;
  for (const auto& selector : cls->ownClassMethodNames()) {
    // Counts only class methods with the export prefix; there must be exactly two.
    if (selector.starts_with(kRCTExportMethodPrefix)) exported.insert(selector);
  }
  EXPECT_EQ(exported.size(), 2u);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.selector);
    auto value = std::dynamic_pointer_cast<NSValue>(cls->performSelector(c.selector));
    ASSERT_NE(value, nullptr);
    // The NSValue wraps a pointer to the record. A second call must return the same pointer.
    const auto* info = static_cast<const RCTMethodInfo*>(value->pointerValue());
    EXPECT_STREQ(info->jsName, "");
    EXPECT_STREQ(info->objcName, c.objcName);
    EXPECT_FALSE(info->isSync);
    auto again = std::dynamic_pointer_cast<NSValue>(cls->performSelector(c.selector));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->pointerValue(), info) << "the same constant record on every call";
    EXPECT_TRUE(cls->instancesRespondToSelector(c.objcName));
  }
}

}  // namespace
