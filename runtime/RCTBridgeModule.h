#pragma once

// What a native module declares to the UI runtime: its registration, its exported-method records
// and the promise callbacks that its asynchronous methods answer through.
//
// A module is a class in the class registry (platform/foundation/ObjCClass.h) whose class methods
// answer the runtime's questions by name:
//   "moduleName"             NSString: the JavaScript name; empty means the class name
//   "requiresMainQueueSetup" NSNumber (boolean): make the instance on the main thread
//   "__rct_export__<N>"      NSValue holding a const RCTMethodInfo*: one exported method each
// and whose instance methods are the exported methods, by selector ("requestMic:rejecter:").
// Arguments arrive in selector order: NSString, NSNumber, NSDictionary, NSArray, or none for
// JavaScript null/undefined; promise callbacks as RCTPromiseResolveBlockObject and
// RCTPromiseRejectBlockObject.

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/NSBlock.h"
#include "platform/foundation/NSError.h"
#include "platform/foundation/NSValue.h"
#include "platform/foundation/ObjCClass.h"

// One exported method. An empty jsName means the text of objcName before its first ":".
struct RCTMethodInfo {
  const char* jsName;
  const char* objcName;
  bool isSync;
};

// Settles a promise with a value (none: JavaScript undefined; a boolean NSNumber: true or false;
// an NSString: a string). Callable from any thread; only the first call of either callback of a
// promise counts, later ones are logged and ignored.
using RCTPromiseResolveBlock = std::function<void(Id result)>;
// Rejects a promise with an error whose message and `code` are the given texts.
using RCTPromiseRejectBlock = std::function<void(
    const std::string& code, const std::string& message, const std::shared_ptr<NSError>& error)>;

using RCTPromiseResolveBlockObject = NSBlock<void(Id)>;
using RCTPromiseRejectBlockObject =
    NSBlock<void(const std::string&, const std::string&, const std::shared_ptr<NSError>&)>;

inline constexpr std::string_view kRCTExportMethodPrefix = "__rct_export__";

// Adds a module class to the runtime's module list. Called at load time, before main.
void RCTRegisterModule(const Class& moduleClass);
// The registered module classes, in registration order.
std::vector<Class> RCTGetModuleClasses();

// The answer of a "__rct_export__<N>" class method: the record, by address.
inline Id RCTExportedMethodRecord(const RCTMethodInfo& info) {
  return NSValue::valueWithPointer(&info);
}

// The promise callbacks at the given argument positions; a missing one does nothing when called.
RCTPromiseResolveBlock RCTResolveArgument(std::span<const Id> arguments, std::size_t index);
RCTPromiseRejectBlock RCTRejectArgument(std::span<const Id> arguments, std::size_t index);
