#pragma once

#include <JavaScriptCore/JavaScript.h>

#include <memory>
#include <string>

#include "runtime/RCTBridgeModule.h"

namespace rn {

class JSExecutor;

struct RCTPromiseCallbacks {
  RCTPromiseResolveBlock resolve;
  RCTPromiseRejectBlock reject;
};

// Makes a JavaScript promise and the callback pair that settles it (JavaScript thread, while the
// JavaScript that asks for the promise runs: its stack is kept for the rejection). The callbacks
// may be called from any thread; the promise settles on the JavaScript thread. Only the first call
// of either counts: later calls are written to the error log, naming the method, and ignored. Once
// the runtime is gone, the callbacks do nothing.
RCTPromiseCallbacks makePromise(const std::shared_ptr<JSExecutor>& executor, std::string methodName,
                                JSObjectRef* promise);

// The JavaScript error a rejection gives: an Error with the message, `code`, `userInfo` (the
// native error's details as an object, or null), `domain` when there is a native error, and
// `stack`: the given one, the JavaScript stack where the promise was asked for, since the error
// itself is made later, when no JavaScript runs.
JSObjectRef makeRejectionError(JSContextRef context, const std::string& code,
                               const std::string& message, const std::shared_ptr<NSError>& error,
                               const std::string& stack);

}  // namespace rn
