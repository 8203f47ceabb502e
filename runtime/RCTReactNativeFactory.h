#pragma once

#include <memory>
#include <string>

#include "platform/foundation/NSDictionary.h"
#include "platform/foundation/NSObject.h"
#include "runtime/RCTInstance.h"
#include "runtime/RCTReactNativeFactoryDelegate.h"

class UIWindow;

// Starts the UI runtime for an application. It refers to its delegate weakly: the application
// keeps the delegate alive. Main thread.
class RCTReactNativeFactory : public NSObject {
 public:
  explicit RCTReactNativeFactory(std::weak_ptr<RCTReactNativeFactoryDelegate> delegate)
      : delegate_(std::move(delegate)) {}

  std::shared_ptr<RCTReactNativeFactoryDelegate> delegate() const { return delegate_.lock(); }

  // Makes the runtime with the delegate's dependency provider, asks the delegate for the bundle
  // location, builds the root view of the named application component, installs it in a new root
  // view controller of the window and makes the window key and visible. The launch options reach
  // the JavaScript application unchanged (none stays none). Without a delegate nothing starts.
  void startReactNativeWithModuleName(const std::string& moduleName,
                                      const std::shared_ptr<UIWindow>& window,
                                      const std::shared_ptr<NSDictionary>& launchOptions);

  // The runtime started last, or none, and the launch options it was given.
  const std::shared_ptr<rn::RCTInstance>& instance() const { return instance_; }
  const std::shared_ptr<NSDictionary>& launchOptions() const { return launchOptions_; }

 private:
  std::weak_ptr<RCTReactNativeFactoryDelegate> delegate_;
  std::shared_ptr<rn::RCTInstance> instance_;
  std::shared_ptr<NSDictionary> launchOptions_;
};
