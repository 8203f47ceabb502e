#include "generated/RCTModulesConformingToProtocolsProvider.h"

#include "platform/dispatch/Dispatch.h"

// This application brings no module of these kinds: each list is empty.

std::shared_ptr<const NSArray> RCTModulesConformingToProtocolsProvider::imageURLLoaderClassNames() {
  static dispatch_once_t onceToken;
  static std::shared_ptr<const NSArray> list;
  dispatch_once(&onceToken, [] { list = NSArray::make({}); });
  return list;
}

std::shared_ptr<const NSArray>
RCTModulesConformingToProtocolsProvider::imageDataDecoderClassNames() {
  static dispatch_once_t onceToken;
  static std::shared_ptr<const NSArray> list;
  dispatch_once(&onceToken, [] { list = NSArray::make({}); });
  return list;
}

std::shared_ptr<const NSArray>
RCTModulesConformingToProtocolsProvider::URLRequestHandlerClassNames() {
  static dispatch_once_t onceToken;
  static std::shared_ptr<const NSArray> list;
  dispatch_once(&onceToken, [] { list = NSArray::make({}); });
  return list;
}
