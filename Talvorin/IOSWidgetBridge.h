#pragma once

#include <memory>
#include <string>

#include "platform/foundation/NSObject.h"
#include "platform/foundation/NSString.h"
#include "runtime/RCTBridgeModule.h"

// The native module through which the JavaScript application feeds the application's widgets:
// "writeToAppGroup" stores a text payload in the store that the application shares with its
// widget (the app-group store), and "reloadWidget" asks the widget centre to render all of the
// application's widgets again. The payload passes through unread.
//
// Known to JavaScript as "IOSWidgetBridge". The UI runtime creates and owns the instance, on any
// thread (no main-queue set-up), and calls its methods on the module queue. The two settings are
// fixed when the instance is created and each call stands alone, so calls may overlap: the later
// write decides the stored payload. No operation writes a log line of its own; a store that
// cannot be opened or written says why in one line of the system log (NSUserDefaults), beside the
// rejection, whose message stays as documented.
class IOSWidgetBridge final : public NSObject {
 public:
  // The app group named by widget_app_group::identifier() ($TALVORIN_APP_GROUP_ID, else the
  // default), as it is when the module is created.
  IOSWidgetBridge();
  explicit IOSWidgetBridge(std::string appGroupID);

  const std::string& appGroupID() const { return appGroupID_; }
  const std::string& storageKey() const { return storageKey_; }

  static bool requiresMainQueueSetup() { return false; }

  // Stores json (none stores the empty string) under storageKey() in the app group's store, then
  // settles the promise before returning, on the calling thread: resolved with no value once the
  // payload is durably stored; rejected with "APP_GROUP_ERROR" and "Cannot open App Group: <id>"
  // when the store cannot be opened (nothing is written), or with "APP_GROUP_ERROR" and "Cannot
  // write to App Group: <id>" when the payload could not be stored (the previous payload stays).
  // The callbacks are not kept after the call.
  void writeToAppGroup(const std::shared_ptr<NSString>& json, const RCTPromiseResolveBlock& resolve,
                       const RCTPromiseRejectBlock& reject) const;
  // Asks the widget centre to reload all of the application's widget timelines. Reports nothing.
  void reloadWidget() const;

  // The exported-method records, answered by "__rct_export__140" and "__rct_export__161".
  static const RCTMethodInfo kWriteToAppGroupMethod;
  static const RCTMethodInfo kReloadWidgetMethod;

 private:
  const std::string appGroupID_;
  const std::string storageKey_;
};
