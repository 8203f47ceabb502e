#pragma once

#include <memory>

#include "platform/foundation/NSArray.h"
#include "platform/foundation/NSObject.h"

// The lists of modules that serve the runtime as image URL loaders, image data decoders and URL
// request handlers, by module name. Each list is made once, at its first query, and every query
// answers the identical object. Safe from any thread.
class RCTModulesConformingToProtocolsProvider final : public NSObject {
 public:
  static std::shared_ptr<const NSArray> imageURLLoaderClassNames();
  static std::shared_ptr<const NSArray> imageDataDecoderClassNames();
  static std::shared_ptr<const NSArray> URLRequestHandlerClassNames();
};
