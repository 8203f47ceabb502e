/*
 * Shows and hides the splash overlay window on the main thread. A show loads the LaunchScreen
 * storyboard's initial controller and places it in a new window on the first foreground window
 * scene, keeping both in file-level shared pointers. A hide waits kFadeDelayNanoseconds on the
 * main queue, animates the controller's view to transparent over kFadeDuration seconds, then hides
 * and drops the window. The pending fade holds the window only weakly and checks it against
 * splashWindow at each step.
 */
#include "splash/SplashView.h"

#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/NSLog.h"
#include "platform/foundation/NSThread.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UIStoryboard.h"
#include "platform/uikit/UIView.h"
#include "platform/uikit/UIViewController.h"
#include "platform/uikit/UIWindow.h"
#include "platform/uikit/UIWindowScene.h"
#include "splash/NativeSplashViewSpecJSI.h"

namespace {

// 100 ms between a hide request and the start of its fade.
constexpr std::int64_t kFadeDelayNanoseconds = 100'000'000;
constexpr double kFadeDuration = 0.3;

// The overlay, shared by every instance; main thread only. splashWindow alone tells whether the
// overlay is up (or fading out); loadedViewController keeps its content alive beside the window.
std::shared_ptr<UIWindow> splashWindow;
std::shared_ptr<UIViewController> loadedViewController;

// Returns the first connected scene that is active or inactive in the foreground, cast to a window
// scene, or null when no scene is in the foreground.
std::shared_ptr<UIWindowScene> firstForegroundScene() {
  for (const auto& scene : UIApplication::sharedApplication()->connectedScenes()) {
    const auto state = scene->activationState();
    if (state == UISceneActivationState::foregroundActive ||
        state == UISceneActivationState::foregroundInactive) {
      return std::dynamic_pointer_cast<UIWindowScene>(scene);
    }
  }
  return nullptr;
}

// A fade belongs to the overlay that was up when its hide ran: once that overlay is gone, a later
// fade or completion leaves alone an overlay that a newer show brought up.
void fadeSplashView(const std::weak_ptr<UIWindow>& fadingWindow) {
  // Example: a hide targets window A, then A is removed and a show makes window B. The stale fade
  // locks A, gets null or A rather than B, and returns, leaving B visible.
  if (!splashWindow || splashWindow != fadingWindow.lock()) return;
  if (auto controller = splashWindow->rootViewController()) controller->view()->setAlpha(0.0);
}

void finishSplashFade(const std::weak_ptr<UIWindow>& fadingWindow) {
  if (splashWindow && splashWindow == fadingWindow.lock()) {
    splashWindow->setHidden(true);
    splashWindow.reset();
    loadedViewController.reset();
  }
  NSLog("✅ Splash Screen Hidden with fade");
}

void startSplashFade(const std::weak_ptr<UIWindow>& fadingWindow) {
  UIView::animateWithDuration(
      kFadeDuration, [fadingWindow] { fadeSplashView(fadingWindow); },
      [fadingWindow](bool /*finished: a fade cut short ends the same way*/) {
        finishSplashFade(fadingWindow);
      });
}

void hideSplashOnMain() {
  if (!splashWindow) {
    NSLog("⚠️ No active splash window found");
    return;
  }
  // Weak, so a pending fade does not keep a removed window alive. A second hide during the delay
  // schedules another fade of the same window, and the first fade's finish turns that one into a
  // no-op.
  std::weak_ptr<UIWindow> fadingWindow = splashWindow;
  dispatch_after(dispatch_time(DISPATCH_TIME_NOW, kFadeDelayNanoseconds), dispatch_get_main_queue(),
                 [fadingWindow] { startSplashFade(fadingWindow); });
}

}  // namespace

// Held through a heap pointer that is never destroyed, so the instance outlives static
// destruction; dispatch_once creates it once across threads.
std::shared_ptr<SplashView> SplashView::sharedInstance() {
  static dispatch_once_t once;
  static std::shared_ptr<SplashView>* instance = nullptr;  // never destroyed
  dispatch_once(&once, [] { instance = new std::shared_ptr<SplashView>(new SplashView()); });
  return *instance;
}

void SplashView::showSplash() {
  // Already on main: a dispatch_sync to the main queue from here would deadlock, so the screen is
  // shown directly.
  if (NSThread::isMainThread()) {
    showSplashScreen();
    return;
  }
  dispatch_sync(dispatch_get_main_queue(), [this] { showSplashScreen(); });
}

void SplashView::showSplashScreen() {
  if (splashWindow) {
    NSLog("⚠️ Splash already visible");
    return;
  }
  auto storyboard = UIStoryboard::storyboardWithName("LaunchScreen", nullptr);
  auto controller = storyboard ? storyboard->instantiateInitialViewController() : nullptr;
  if (!controller) {
    NSLog("❌ Failed to load LaunchScreen");
    return;
  }
  // Stored before the scene check, so a missing scene leaves the controller held with no window,
  // and a later show loads it again because splashWindow is still null.
  loadedViewController = controller;

  auto scene = firstForegroundScene();
  if (!scene) {
    NSLog("❌ No active window scene found");
    return;
  }
  const UICoordinateSpace* space = scene->coordinateSpace();
  splashWindow = std::make_shared<UIWindow>(space != nullptr ? space->bounds() : CGRectZero);
  splashWindow->setWindowScene(scene);
  // One level above alert windows, so the overlay covers alerts too.
  splashWindow->setWindowLevel(UIWindowLevelAlert + 1.0);
  splashWindow->setRootViewController(controller);
  splashWindow->setHidden(false);
}

void SplashView::hideSplash() { dispatch_async(dispatch_get_main_queue(), hideSplashOnMain); }

std::shared_ptr<react::TurboModule> SplashView::getTurboModule(
    const react::ObjCTurboModule::InitParams& params) {
  return std::make_shared<react::NativeSplashViewSpecJSI>(params);
}
