#pragma once

#include <memory>

#include "Talvorin/ReactNativeDelegate.h"
#include "platform/uikit/UIApplicationDelegate.h"
#include "platform/uikit/UIResponder.h"
#include "platform/uikit/UIWindow.h"
#include "runtime/RCTReactNativeFactory.h"

// The application delegate. When launching has finished it clears the badge, builds the UI
// runtime's objects, configures the analytics client, opens the main window (at least 1024 by 768
// points where its scene allows a minimum), starts the JavaScript application "Talvorin" in it and
// asks for the splash overlay on a later turn of the main queue. It forwards opened URLs and
// continued user activities to the runtime's linking handler.
//
// Main thread. It owns the window, the runtime delegate and the runtime factory for the life of
// the process; the factory refers to the runtime delegate weakly. Registered as
// "Talvorin.AppDelegate".
class AppDelegate : public UIResponder, public UIApplicationDelegate {
 public:
  ~AppDelegate() override;

  bool didFinishLaunchingWithOptions(UIApplication& application,
                                     std::shared_ptr<NSDictionary> launchOptions) override;
  // Prints "🔗 AppDelegate openURL fired: <url>" on standard output, then answers what the
  // linking handler answers.
  bool openURL(UIApplication& application, std::shared_ptr<NSURL> url,
               std::shared_ptr<NSDictionary> options) override;
  bool continueUserActivity(UIApplication& application,
                            std::shared_ptr<NSUserActivity> userActivity,
                            RestorationHandler restorationHandler) override;

  std::shared_ptr<UIWindow> window() const override { return window_; }
  void setWindow(std::shared_ptr<UIWindow> window) override;
  virtual std::shared_ptr<ReactNativeDelegate> reactNativeDelegate() const {
    return reactNativeDelegate_;
  }
  virtual void setReactNativeDelegate(std::shared_ptr<ReactNativeDelegate> delegate);
  virtual std::shared_ptr<RCTReactNativeFactory> reactNativeFactory() const {
    return reactNativeFactory_;
  }
  virtual void setReactNativeFactory(std::shared_ptr<RCTReactNativeFactory> factory);

  static constexpr double kMinimumWidth = 1024.0;
  static constexpr double kMinimumHeight = 768.0;

 private:
  void launchApplication(const std::shared_ptr<NSDictionary>& launchOptions);

  // Let go in this order when the delegate is destroyed (see the destructor).
  std::shared_ptr<UIWindow> window_;
  std::shared_ptr<ReactNativeDelegate> reactNativeDelegate_;
  std::shared_ptr<RCTReactNativeFactory> reactNativeFactory_;
};

// The class object of AppDelegate in the class registry.
const Class& AppDelegateClass();

// Finds "SplashView" by name and asks its shared instance to show; does nothing when the class
// or its instance is missing. Main thread.
void showSplashAtLaunch();
