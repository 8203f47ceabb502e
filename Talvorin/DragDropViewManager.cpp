/*
 * Registers DragDropViewManager with the runtime in two load stages. First, the class is built as
 * an RCTViewManager subclass whose class methods answer the module name, main-queue set-up and
 * each event's prop configuration. Then an initialiser registers that class as a module.
 */
#include "Talvorin/DragDropViewManager.h"

#include "Talvorin/DragDropView.h"
#include "platform/foundation/LoadOrder.h"
#include "platform/foundation/NSNumber.h"
#include "platform/foundation/NSString.h"
#include "platform/foundation/ObjCClassBuilder.h"
#include "runtime/RCTBridgeModule.h"
#include "runtime/RCTComponent.h"

// Each call makes a new view, and the manager keeps none.
std::shared_ptr<UIView> DragDropViewManager::view() { return DragDropView::init(); }

TALVORIN_AT_LOAD(TALVORIN_LOAD_CLASSES, registerDragDropViewManagerClass) {
  ObjCClassBuilder<DragDropViewManager>("DragDropViewManager", "RCTViewManager")
      .classMethod("moduleName", [] { return NSString::make(""); })
      .classMethod("requiresMainQueueSetup", [] { return NSNumber::numberWithBool(true); })
      .classMethod("propConfig_onDrop", RCTBubblingEventPropConfig)
      .classMethod("propConfig_onDragEnter", RCTBubblingEventPropConfig)
      .classMethod("propConfig_onDragExit", RCTBubblingEventPropConfig)
      .methodWithArguments(
          "view", [](DragDropViewManager& self, std::span<const Id>) -> Id { return self.view(); })
      .registerClass();
}

// The second of the executable's own initialisers: after the microphone module, before the
// widget bridge.
TALVORIN_AT_LOAD(TALVORIN_LOAD_INITIALISER(2), registerDragDropViewManager) {
  // The class is found by name, so registerDragDropViewManagerClass must already have built it.
  RCTRegisterModule(NSClassFromString("DragDropViewManager"));
}
