/*
 * Starts a runtime with the delegate's dependency provider and bundle location and renders the
 * named component into a root view with tag 1 sized to the window. When a window is given, it
 * shows that view through a new root view controller.
 */
#include "runtime/RCTReactNativeFactory.h"

#include "platform/uikit/UIViewController.h"
#include "platform/uikit/UIWindow.h"
#include "runtime/RCTRootView.h"

namespace {
// The tag of the root view: the JavaScript application renders its elements under it.
constexpr long kRootTag = 1;
}  // namespace

void RCTReactNativeFactory::startReactNativeWithModuleName(
    const std::string& moduleName, const std::shared_ptr<UIWindow>& window,
    const std::shared_ptr<NSDictionary>& launchOptions) {
  auto delegate = delegate_.lock();
  if (!delegate) return;
  instance_ = rn::RCTInstance::create(delegate->dependencyProvider());
  launchOptions_ = launchOptions;
  // Without a window the root view gets a zero frame and is installed nowhere, yet the runtime
  // still starts.
  auto rootView = std::make_shared<rn::RCTRootView>(window ? window->bounds() : CGRectZero);
  instance_->start(moduleName, rootView, kRootTag, delegate->bundleURL(), launchOptions);
  if (!window) return;
  auto rootViewController = std::make_shared<UIViewController>();
  rootViewController->setView(rootView);
  window->setRootViewController(rootViewController);
  window->makeKeyAndVisible();
}
