#pragma once

#include <memory>

#include "platform/foundation/NSArray.h"
#include "platform/foundation/NSObject.h"

// The runtime's own modules that need their set-up on the main queue. A constant of the program:
// it exists before main, and every call answers the identical list. Safe from any thread.
class RCTUnstableModulesRequiringMainQueueSetupProvider final : public NSObject {
 public:
  static std::shared_ptr<const NSArray> modules();
};
