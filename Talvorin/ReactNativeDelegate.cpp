/*
 * Points the runtime at the bundled script and registers the delegate class under a
 * module-qualified name, with UIResponder as its superclass.
 */
#include "Talvorin/ReactNativeDelegate.h"

#include "platform/foundation/LoadOrder.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/ObjCClassBuilder.h"

std::shared_ptr<NSURL> ReactNativeDelegate::bundleURL() {
  return NSBundle::mainBundle()->URLForResource("main", "jsbundle");
}

// The bridge is ignored, so both entry points answer the same URL.
std::shared_ptr<NSURL> ReactNativeDelegate::sourceURLForBridge(const Id&) { return bundleURL(); }

TALVORIN_AT_LOAD(TALVORIN_LOAD_CLASSES, registerReactNativeDelegateClass) {
  ObjCClassBuilder<ReactNativeDelegate>("Talvorin.ReactNativeDelegate", "UIResponder")
      .registerClass();
}
