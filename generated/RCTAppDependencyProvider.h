#pragma once

#include <memory>

#include "platform/foundation/NSObject.h"
#include "runtime/RCTDependencyProvider.h"

// The application's dependency provider: answers the runtime's six queries from the generated
// tables. It holds nothing of its own, so any number of providers share the same tables. Every
// query may come from any thread and answers the table object itself, never a copy.
class RCTAppDependencyProvider final : public NSObject, public RCTDependencyProvider {
 public:
  std::shared_ptr<const NSArray> URLRequestHandlerClassNames() override;
  std::shared_ptr<const NSArray> imageDataDecoderClassNames() override;
  std::shared_ptr<const NSArray> imageURLLoaderClassNames() override;
  std::shared_ptr<const NSArray> unstableModulesRequiringMainQueueSetup() override;
  std::shared_ptr<const NSDictionary> thirdPartyFabricComponents() override;
  std::shared_ptr<const NSDictionary> moduleProviders() override;
};
