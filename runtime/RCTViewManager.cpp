/*
 * Gives view managers a plain UIView by default and registers the base class by name at load time.
 */
#include "runtime/RCTViewManager.h"

#include "platform/foundation/LoadOrder.h"
#include "platform/foundation/ObjCClassBuilder.h"

std::shared_ptr<UIView> RCTViewManager::view() { return std::make_shared<UIView>(); }

TALVORIN_AT_LOAD(TALVORIN_LOAD_CLASSES, registerRCTViewManagerClass) {
  ObjCClassBuilder<RCTViewManager>("RCTViewManager").registerClass();
}
