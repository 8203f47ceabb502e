/*
 * Implements the provider's six queries by handing each one to the static accessor of the
 * generated class that owns that table and returning the same shared pointer, so building, caching
 * and thread rules all stay with those classes.
 */
#include "generated/RCTAppDependencyProvider.h"

#include "generated/RCTModuleProviders.h"
#include "generated/RCTModulesConformingToProtocolsProvider.h"
#include "generated/RCTThirdPartyComponentsProvider.h"
#include "generated/RCTUnstableModulesRequiringMainQueueSetupProvider.h"

std::shared_ptr<const NSArray> RCTAppDependencyProvider::URLRequestHandlerClassNames() {
  return RCTModulesConformingToProtocolsProvider::URLRequestHandlerClassNames();
}

std::shared_ptr<const NSArray> RCTAppDependencyProvider::imageDataDecoderClassNames() {
  return RCTModulesConformingToProtocolsProvider::imageDataDecoderClassNames();
}

std::shared_ptr<const NSArray> RCTAppDependencyProvider::imageURLLoaderClassNames() {
  return RCTModulesConformingToProtocolsProvider::imageURLLoaderClassNames();
}

// This is the one query whose name differs from its source: it answers the list that modules()
// returns.
std::shared_ptr<const NSArray> RCTAppDependencyProvider::unstableModulesRequiringMainQueueSetup() {
  return RCTUnstableModulesRequiringMainQueueSetupProvider::modules();
}

std::shared_ptr<const NSDictionary> RCTAppDependencyProvider::thirdPartyFabricComponents() {
  return RCTThirdPartyComponentsProvider::thirdPartyFabricComponents();
}

std::shared_ptr<const NSDictionary> RCTAppDependencyProvider::moduleProviders() {
  return RCTModuleProviders::moduleProviders();
}
