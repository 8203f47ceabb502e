#include "generated/RCTModulesConformingToProtocolsProvider.h"

#include "platform/dispatch/Dispatch.h"
#include "platform/foundation/NoDestructor.h"

// This application brings no module of these kinds: each list is empty. Like every generated
// table, each is never destroyed, since a thread may still ask for it while the process ends.

std::shared_ptr<const NSArray> RCTModulesConformingToProtocolsProvider::imageURLLoaderClassNames() {
  static dispatch_once_t onceToken;
  static NoDestructor<std::shared_ptr<const NSArray>> list;
  dispatch_once(&onceToken, [] { *list = NSArray::make({}); });
  return *list;
}

std::shared_ptr<const NSArray>
RCTModulesConformingToProtocolsProvider::imageDataDecoderClassNames() {
  static dispatch_once_t onceToken;
  static NoDestructor<std::shared_ptr<const NSArray>> list;
  dispatch_once(&onceToken, [] { *list = NSArray::make({}); });
  return *list;
}

std::shared_ptr<const NSArray>
RCTModulesConformingToProtocolsProvider::URLRequestHandlerClassNames() {
  static dispatch_once_t onceToken;
  static NoDestructor<std::shared_ptr<const NSArray>> list;
  dispatch_once(&onceToken, [] { *list = NSArray::make({}); });
  return *list;
}
