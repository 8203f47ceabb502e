#include "generated/RCTUnstableModulesRequiringMainQueueSetupProvider.h"

namespace {

// Made before every other initialiser of the program (load-time ones included), so it exists
// whenever anything can ask and reading it needs no guard.
__attribute__((init_priority(101))) const std::shared_ptr<const NSArray>
    kModulesRequiringMainQueueSetup =
        NSArray::ofStrings({"AccessibilityManager", "Appearance", "AppState", "DeviceInfo",
                            "PlatformConstants", "StatusBarManager"});

}  // namespace

std::shared_ptr<const NSArray> RCTUnstableModulesRequiringMainQueueSetupProvider::modules() {
  return kModulesRequiringMainQueueSetup;
}
