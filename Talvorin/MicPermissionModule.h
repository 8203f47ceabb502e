#pragma once

#include <string_view>

#include "platform/foundation/NSObject.h"
#include "platform/foundation/ObjCTypes.h"
#include "runtime/RCTBridgeModule.h"

// The JavaScript module "MicPermissionModule": "checkMic" reports the application's permission to
// record from the microphone as a word, "requestMic" asks the system for it and reports whether it
// is granted. Neither ever rejects. The module keeps no state; the system decides whether the user
// is asked.
//
// On systems from 17.0.0 on it uses the application-level audio interface, before that the shared
// audio session; the system version is looked at anew on every call.
class MicPermissionModule final : public NSObject {
 public:
  // Starts the request and returns at once. The promise is resolved later with a boolean
  // NSNumber, on whatever thread the system completes the request; until then the completion
  // holds the resolve callback. The reject callback is let go unused.
  void requestMic(RCTPromiseResolveBlock resolve, RCTPromiseRejectBlock reject);
  // Resolves the promise, before it returns, with "granted", "denied", "undetermined" or
  // "unknown" as an NSString. The reject callback is let go unused.
  void checkMic(RCTPromiseResolveBlock resolve, RCTPromiseRejectBlock reject);

  // The word that "checkMic" answers for a record-permission value.
  static std::string_view wordForRecordPermission(NSUInteger permission);
};
