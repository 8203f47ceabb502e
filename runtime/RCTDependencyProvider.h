#pragma once

#include <memory>

#include "platform/foundation/NSArray.h"
#include "platform/foundation/NSDictionary.h"

// What the application tells the UI runtime about itself, from tables fixed when it is built.
// The runtime may ask any query, any number of times, from any of its threads.
class RCTDependencyProvider {
 public:
  virtual ~RCTDependencyProvider() = default;
  virtual std::shared_ptr<const NSArray> URLRequestHandlerClassNames() = 0;
  virtual std::shared_ptr<const NSArray> imageDataDecoderClassNames() = 0;
  virtual std::shared_ptr<const NSArray> imageURLLoaderClassNames() = 0;
  // Names of modules that need their set-up on the main queue.
  virtual std::shared_ptr<const NSArray> unstableModulesRequiringMainQueueSetup() = 0;
  // Component name to the class object (an ObjCClass) of the view that draws it.
  virtual std::shared_ptr<const NSDictionary> thirdPartyFabricComponents() = 0;
  // Module name to an object that answers getTurboModule: (an RCTTurboModule).
  virtual std::shared_ptr<const NSDictionary> moduleProviders() = 0;
};
