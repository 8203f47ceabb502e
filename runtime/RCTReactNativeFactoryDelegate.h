#pragma once

#include <memory>

#include "platform/foundation/NSObject.h"
#include "platform/foundation/NSURL.h"
#include "runtime/RCTDependencyProvider.h"

// What the runtime factory asks of the application when it starts the UI runtime: where the
// JavaScript bundle lies and which dependency provider answers for the application's tables.
class RCTReactNativeFactoryDelegate {
 public:
  virtual ~RCTReactNativeFactoryDelegate() = default;
  // The bundle's location, asked once at each start; none when there is no bundle.
  virtual std::shared_ptr<NSURL> bundleURL() = 0;
  // The older way of asking for the bundle location; this runtime does not take it.
  virtual std::shared_ptr<NSURL> sourceURLForBridge(const Id& bridge) = 0;
  virtual std::shared_ptr<RCTDependencyProvider> dependencyProvider() const = 0;
};
