/*
 * Carries out the launch that the application delegate announces and registers the class with the
 * runtime. didFinishLaunchingWithOptions hands everything to launchApplication, which stores the
 * runtime delegate and factory through their setters before it starts the module, because the
 * start reads the factory back through reactNativeFactory(). The three setters swap the new value
 * in, so the old value goes only after the new one is in place. A load-time block registers the
 * class, and AppDelegateClass hands out the registered class.
 */
#include "Talvorin/AppDelegate.h"

#include "generated/RCTAppDependencyProvider.h"
#include "platform/analytics/FirebaseApp.h"
#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/Console.h"
#include "platform/foundation/LoadOrder.h"
#include "platform/foundation/ObjCClassBuilder.h"
#include "platform/uikit/UIApplication.h"
#include "platform/uikit/UISceneSizeRestrictions.h"
#include "platform/uikit/UIScreen.h"
#include "platform/uikit/UIWindowScene.h"
#include "runtime/RCTLinkingManager.h"

namespace {
// The module name that the factory starts in the window.
constexpr const char* kModuleName = "Talvorin";
}

// Each reset drops only this object's reference. An object goes only when no other holder remains.
AppDelegate::~AppDelegate() {
  // Members would go in reverse order; the window goes first, then the runtime delegate, then the
  // factory.
  window_.reset();
  reactNativeDelegate_.reset();
  reactNativeFactory_.reset();
}

void AppDelegate::setWindow(std::shared_ptr<UIWindow> window) {
  // Keep the new window before the old one goes, as a non-atomic property setter does.
  std::swap(window_, window);
}

void AppDelegate::setReactNativeDelegate(std::shared_ptr<ReactNativeDelegate> delegate) {
  // Same swap as setWindow: the previous delegate is released when the call returns.
  std::swap(reactNativeDelegate_, delegate);
}

void AppDelegate::setReactNativeFactory(std::shared_ptr<RCTReactNativeFactory> factory) {
  std::swap(reactNativeFactory_, factory);
}

bool AppDelegate::didFinishLaunchingWithOptions(UIApplication&,
                                                std::shared_ptr<NSDictionary> launchOptions) {
  launchApplication(launchOptions);
  // Answers true whatever launchApplication met along the way.
  return true;
}

void AppDelegate::launchApplication(const std::shared_ptr<NSDictionary>& launchOptions) {
  UIApplication::sharedApplication()->setApplicationIconBadgeNumber(0);

  auto delegate = std::make_shared<ReactNativeDelegate>();
  // The factory holds the delegate only weakly, so setReactNativeDelegate below is what keeps the
  // delegate alive.
  auto factory = std::make_shared<RCTReactNativeFactory>(delegate);
  delegate->setDependencyProvider(std::make_shared<RCTAppDependencyProvider>());
  setReactNativeDelegate(delegate);
  setReactNativeFactory(factory);

  FirebaseApp::configure();

  // The window starts with the main screen's bounds as its frame.
  setWindow(UIWindow::initWithFrame(UIScreen::mainScreen()->bounds()));

  // Any link of window, scene and size restrictions may be missing. Then the 1024 by 768 minimum
  // is skipped and the launch goes on.
  if (auto window = this->window()) {
    if (auto scene = window->windowScene()) {
      if (auto restrictions = scene->sizeRestrictions()) {
        restrictions->setMinimumSize(CGSize{kMinimumWidth, kMinimumHeight});
      }
    }
  }

  reactNativeFactory()->startReactNativeWithModuleName(kModuleName, window(), launchOptions);

  // Queued rather than called, so showSplashAtLaunch runs only after this launch call has
  // returned.
  dispatch_async(dispatch_get_main_queue(), showSplashAtLaunch);
}

bool AppDelegate::openURL(UIApplication& application, std::shared_ptr<NSURL> url,
                          std::shared_ptr<NSDictionary> options) {
  console::writeLine(
      console::Stream::standardOutput,
      "🔗 AppDelegate openURL fired: " + (url ? url->absoluteString() : std::string()));
  return RCTLinkingManager::openURL(application, url, options);
}

bool AppDelegate::continueUserActivity(UIApplication& application,
                                       std::shared_ptr<NSUserActivity> userActivity,
                                       RestorationHandler restorationHandler) {
  return RCTLinkingManager::continueUserActivity(
      application, userActivity,
      [restorationHandler = std::move(restorationHandler)](std::shared_ptr<NSArray> objects) {
        if (restorationHandler) restorationHandler(std::move(objects));
      });
}

void showSplashAtLaunch() {
  Class splashClass = NSClassFromString("SplashView");
  if (!splashClass) return;
  const Class root = NSClassFromString("NSObject");
  // Selectors are sent only to a class that descends from NSObject. Every failed step returns
  // without a word.
  if (!root || !splashClass->isSubclassOfClass(*root)) return;
  Id shared = splashClass->performSelector(NSSelectorFromString("sharedInstance"));
  if (!shared) return;
  shared->performSelector(NSSelectorFromString("showSplash"));
}

namespace {
// Empty until registerAppDelegateClass has run at load.
Class gAppDelegateClass;
}

// Returns a reference to the global, so a caller that reads it before registration sees the empty
// class.
const Class& AppDelegateClass() { return gAppDelegateClass; }

TALVORIN_AT_LOAD(TALVORIN_LOAD_CLASSES, registerAppDelegateClass) {
  gAppDelegateClass =
      ObjCClassBuilder<AppDelegate>("Talvorin.AppDelegate", "UIResponder").registerClass();
}
