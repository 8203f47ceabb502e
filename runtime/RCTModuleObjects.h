#pragma once

#include <JavaScriptCore/JavaScript.h>

#include <memory>
#include <string>

#include "runtime/RCTModuleData.h"
#include "runtime/TurboModule.h"
#include "runtime/engine/JSExecutor.h"

namespace rn {

// Runs a module's method call later, on the queue its methods run on.
using RCTMethodQueue =
    std::function<void(const std::string& methodName, std::function<void()> call)>;

// The code of the rejection that a promise method answers for arguments of the wrong count or type.
inline constexpr const char* kInvalidArgumentCode = "INVALID_ARGUMENT";

// The JavaScript object of a module reached through its exported-method records: one function per
// method. Calling one checks the arguments against the native signature (a wrong count or type
// rejects the promise of a promise method, and throws for the others, with a TypeError naming the
// module, the method and the argument), converts them to objects,
// queues the call and returns at once: a promise for methods that end in promise callbacks,
// undefined for the others. Synchronous methods run at once and answer their result.
// The instance is made when the first call runs. JavaScript thread.
JSObjectRef makeLegacyModuleObject(const std::shared_ptr<JSExecutor>& executor,
                                   const std::shared_ptr<RCTModuleData>& module,
                                   RCTMethodQueue methodQueue);

// The JavaScript object of a binding: one function per entry of its method map, calling the
// entry's host function. The object keeps the binding alive. JavaScript thread.
JSObjectRef makeTurboModuleObject(const std::shared_ptr<JSExecutor>& executor,
                                  const std::shared_ptr<react::TurboModule>& binding);

// Why a JavaScript value does not fit a native parameter type, or empty when it fits.
std::string argumentMismatch(JSContextRef context, JSValueRef value, const std::string& type);

}  // namespace rn
