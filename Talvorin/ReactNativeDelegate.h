#pragma once

#include <memory>

#include "runtime/RCTDefaultReactNativeFactoryDelegate.h"

// The application's runtime delegate: the JavaScript bundle is the resource "main.jsbundle" of
// the main bundle, asked anew on every call (none when it is missing). Any thread.
// Registered as "Talvorin.ReactNativeDelegate".
class ReactNativeDelegate final : public RCTDefaultReactNativeFactoryDelegate {
 public:
  std::shared_ptr<NSURL> bundleURL() override;
  std::shared_ptr<NSURL> sourceURLForBridge(const Id& bridge) override;
};
