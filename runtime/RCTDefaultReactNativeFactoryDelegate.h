#pragma once

#include <memory>

#include "platform/uikit/UIResponder.h"
#include "runtime/RCTReactNativeFactoryDelegate.h"

// The default base of an application's runtime delegate. It keeps the dependency provider
// (strongly) and answers the factory's questions; the bundle location it cannot know: bundleURL and
// sourceURLForBridge raise an NSException unless a subclass answers them.
class RCTDefaultReactNativeFactoryDelegate : public UIResponder,
                                             public RCTReactNativeFactoryDelegate {
 public:
  std::shared_ptr<NSURL> bundleURL() override;
  std::shared_ptr<NSURL> sourceURLForBridge(const Id& bridge) override;

  std::shared_ptr<RCTDependencyProvider> dependencyProvider() const override {
    return dependencyProvider_;
  }
  void setDependencyProvider(std::shared_ptr<RCTDependencyProvider> provider) {
    dependencyProvider_ = std::move(provider);
  }

 private:
  std::shared_ptr<RCTDependencyProvider> dependencyProvider_;
};
