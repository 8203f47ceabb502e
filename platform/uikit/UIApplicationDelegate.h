#pragma once

#include <functional>
#include <memory>

#include "platform/foundation/NSArray.h"
#include "platform/foundation/NSDictionary.h"
#include "platform/foundation/NSURL.h"
#include "platform/foundation/NSUserActivity.h"

class UIApplication;
class UIWindow;

// What the application object asks of the application's delegate. Adopted beside an object base:
//
//   class AppDelegate : public UIResponder, public UIApplicationDelegate { ... };
//
// Every method is called on the main thread. The defaults do nothing and answer as UIKit does for
// a delegate that does not implement the method.
class UIApplicationDelegate {
 public:
  // Receives the restoring objects (or none) that continuing an activity produced.
  using RestorationHandler = std::function<void(std::shared_ptr<NSArray> restorableObjects)>;

  virtual ~UIApplicationDelegate() = default;

  // Called once, when launching has finished. The options are none when the application was
  // launched with none (never an empty dictionary). Answers whether launching succeeded.
  virtual bool didFinishLaunchingWithOptions(UIApplication& application,
                                             std::shared_ptr<NSDictionary> launchOptions);
  // A URL opened with the running application. Answers whether it was handled.
  virtual bool openURL(UIApplication& application, std::shared_ptr<NSURL> url,
                       std::shared_ptr<NSDictionary> options);
  // An activity that the user continues in the application. Answers whether it was handled.
  virtual bool continueUserActivity(UIApplication& application,
                                    std::shared_ptr<NSUserActivity> userActivity,
                                    RestorationHandler restorationHandler);

  // The main window. The delegate keeps it strongly.
  virtual std::shared_ptr<UIWindow> window() const { return window_; }
  virtual void setWindow(std::shared_ptr<UIWindow> window) { window_ = std::move(window); }

 private:
  std::shared_ptr<UIWindow> window_;
};
