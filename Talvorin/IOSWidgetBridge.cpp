/*
 * Implements the widget bridge module and registers it. Two method records describe the exported
 * calls by signature. At load, the class is built with class methods that answer those records,
 * and with instance methods that unpack the runtime's arguments into writeToAppGroup and
 * reloadWidget. A later initialiser registers the class as a module.
 */
#include "Talvorin/IOSWidgetBridge.h"

#include "Talvorin/WidgetAppGroup.h"
#include "platform/foundation/LoadOrder.h"
#include "platform/foundation/NSNumber.h"
#include "platform/foundation/NSUserDefaults.h"
#include "platform/foundation/ObjCClassBuilder.h"
#include "platform/widgetkit/WidgetCenter.h"

// The signature names the same three parts as the selector writeToAppGroup:resolve:reject:
// registered below.
const RCTMethodInfo IOSWidgetBridge::kWriteToAppGroupMethod = {
    "",
    "writeToAppGroup:(NSString *)json resolve:(RCTPromiseResolveBlock)resolve "
    "reject:(RCTPromiseRejectBlock)reject",
    false};
const RCTMethodInfo IOSWidgetBridge::kReloadWidgetMethod = {"", "reloadWidget", false};

// The identifier is read once, here, and then kept for the instance's life.
IOSWidgetBridge::IOSWidgetBridge() : IOSWidgetBridge(widget_app_group::identifier()) {}

IOSWidgetBridge::IOSWidgetBridge(std::string appGroupID)
    : appGroupID_(std::move(appGroupID)), storageKey_(widget_app_group::kPayloadKey) {}

void IOSWidgetBridge::writeToAppGroup(const std::shared_ptr<NSString>& json,
                                      const RCTPromiseResolveBlock& resolve,
                                      const RCTPromiseRejectBlock& reject) const {
  // A missing payload is stored as the empty string, not skipped.
  auto payload = json ? json : NSString::make("");
  // The store is opened on every call; nothing is cached between writes.
  auto store = NSUserDefaults::initWithSuiteName(appGroupID_);
  if (!store) {
    // Rejected with no error object. The message carries the group identifier.
    reject("APP_GROUP_ERROR", "Cannot open App Group: " + appGroupID_, nullptr);
    return;
  }
  store->setObject(payload, storageKey_);
  // The widget reads the store from another process: a payload that did not reach the file must
  // not be reported as written.
  if (!store->synchronize()) {
    // The value set just above may still sit in memory, but the caller hears only the failure.
    reject("APP_GROUP_ERROR", "Cannot write to App Group: " + appGroupID_, nullptr);
    return;
  }
  // Resolved with no value.
  resolve(nullptr);
}

// Reloads the timelines of every widget, not one kind.
void IOSWidgetBridge::reloadWidget() const { WidgetCenter::sharedCenter()->reloadAllTimelines(); }

TALVORIN_AT_LOAD(TALVORIN_LOAD_CLASSES, registerIOSWidgetBridgeClass) {
  ObjCClassBuilder<IOSWidgetBridge>("IOSWidgetBridge")
      .classMethod("moduleName", [] { return NSString::make(""); })
      .classMethod(
          "requiresMainQueueSetup",
          [] { return NSNumber::numberWithBool(IOSWidgetBridge::requiresMainQueueSetup()); })
      .classMethod("__rct_export__140",
                   [] { return RCTExportedMethodRecord(IOSWidgetBridge::kWriteToAppGroupMethod); })
      .classMethod("__rct_export__161",
                   [] { return RCTExportedMethodRecord(IOSWidgetBridge::kReloadWidgetMethod); })
      .methodWithArguments("writeToAppGroup:resolve:reject:",
                           [](IOSWidgetBridge& self, std::span<const Id> arguments) -> Id {
                             // The arguments are read by position: payload, resolve, then reject.
                             self.writeToAppGroup(objc_argument<NSString>(arguments, 0),
                                                  RCTResolveArgument(arguments, 1),
                                                  RCTRejectArgument(arguments, 2));
                             // Nothing is returned; the outcome travels through the promise.
                             return nullptr;
                           })
      .method("reloadWidget", [](IOSWidgetBridge& self) { self.reloadWidget(); })
      .registerClass();
}

// Third of the initialisers, after the drag-and-drop view manager's second.
TALVORIN_AT_LOAD(TALVORIN_LOAD_INITIALISER(3), registerIOSWidgetBridge) {
  RCTRegisterModule(NSClassFromString("IOSWidgetBridge"));
}
