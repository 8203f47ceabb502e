/*
 * Builds the JavaScript objects through which scripts call native modules, with one host function
 * per method. For a module described by exported-method records, each call is checked against the
 * native signature through argumentMismatch and the type-rule table, then converted to objects.
 * When the signature returns a promise, it also gets callbacks from makePromise. The call then
 * runs at once if synchronous, or is handed to the method queue, and the module instance is
 * fetched only when it runs. For a binding, each call passes its arguments to the entry's invoker
 * and turns a thrown JSError into a JavaScript exception. Every function holds the executor weakly
 * and answers undefined once it is gone.
 */
#include "runtime/RCTModuleObjects.h"

#include <algorithm>
#include <vector>

#include "platform/foundation/NSBlock.h"
#include "runtime/RCTLog.h"
#include "runtime/RCTPromise.h"
#include "runtime/engine/HostFunction.h"
#include "runtime/engine/JSStringHolder.h"
#include "runtime/engine/JSValueConversion.h"

namespace rn {
namespace {

// Both undefined and null count as an absent value.
bool isNullish(JSContextRef context, JSValueRef value) {
  return JSValueIsUndefined(context, value) || JSValueIsNull(context, value);
}

// Arrays and functions also pass JSValueIsObject, so both are ruled out here; any other object
// still counts as a dictionary.
bool isPlainObject(JSContextRef context, JSValueRef value) {
  if (!JSValueIsObject(context, value) || JSValueIsArray(context, value)) return false;
  return !JSObjectIsFunction(context, JSValueToObject(context, value, nullptr));
}

// Native object parameters accept null and undefined (they arrive as none); scalars do not.
struct TypeRule {
  // Compared as exact text with the signature's parameter type, so a type written any other way
  // matches no rule.
  const char* type;
  // Completes the refusal text "must be ...".
  const char* expectation;
  // When true, null and undefined fit before accepts is asked.
  bool nullable;
  bool (*accepts)(JSContextRef, JSValueRef);
};

// Searched in order by argumentMismatch; a type with no entry is refused whatever the value. "id"
// takes any value, and NSNumber* also takes booleans while the scalar types do not take null.
const TypeRule kTypeRules[] = {
    {"NSString*", "a string", true,
     [](JSContextRef c, JSValueRef v) { return JSValueIsString(c, v); }},
    {"NSNumber*", "a number or a boolean", true,
     [](JSContextRef c, JSValueRef v) { return JSValueIsNumber(c, v) || JSValueIsBoolean(c, v); }},
    {"NSDictionary*", "an object", true, isPlainObject},
    {"NSArray*", "an array", true,
     [](JSContextRef c, JSValueRef v) { return JSValueIsArray(c, v); }},
    {"id", "a value", true, [](JSContextRef, JSValueRef) { return true; }},
    {"double", "a number", false,
     [](JSContextRef c, JSValueRef v) { return JSValueIsNumber(c, v); }},
    {"NSInteger", "a number", false,
     [](JSContextRef c, JSValueRef v) { return JSValueIsNumber(c, v); }},
    {"BOOL", "a boolean", false,
     [](JSContextRef c, JSValueRef v) { return JSValueIsBoolean(c, v); }},
};

// Sets the pending exception; the undefined returned is ignored by the engine once an exception is
// set.
JSValueRef throwTypeError(JSContextRef context, JSValueRef* exception, const std::string& message) {
  *exception = makeError(context, message, /*typeError=*/true);
  return JSValueMakeUndefined(context);
}

// A method that answers through a promise reports bad arguments the same way as its other
// failures: the promise it returns is rejected (with a TypeError whose code says why).
JSValueRef refuseArguments(JSContextRef context, const RCTExportedMethod& method,
                           JSValueRef* exception, const std::string& message) {
  // A method without promise callbacks gets a thrown TypeError at the call site instead.
  if (!method.signature.returnsPromise()) return throwTypeError(context, exception, message);
  JSObjectRef resolve = nullptr;
  JSObjectRef reject = nullptr;
  // The promise is rejected before it is returned, so the caller's catch or await sees the
  // TypeError as with any other rejection.
  JSObjectRef promise = JSObjectMakeDeferredPromise(context, &resolve, &reject, nullptr);
  JSObjectRef error = makeError(context, message, /*typeError=*/true);
  // Gives the error the same code and userInfo fields that makeRejectionError gives native
  // rejections.
  setProperty(context, error, "code",
              JSValueMakeString(context, JSStringHolder(kInvalidArgumentCode).get()));
  setProperty(context, error, "userInfo", JSValueMakeNull(context));
  JSValueRef argument = error;
  JSObjectCallAsFunction(context, reject, nullptr, 1, &argument, nullptr);
  return promise;
}

// Every refusal happens before makePromise or the queue is reached, so a refused call leaves no
// native callbacks pending.
JSValueRef callExportedMethod(const std::shared_ptr<JSExecutor>& executor,
                              const std::shared_ptr<RCTModuleData>& module,
                              const RCTExportedMethod& method, const RCTMethodQueue& methodQueue,
                              JSContextRef context, std::size_t argumentCount,
                              const JSValueRef arguments[], JSValueRef* exception) {
  // For module "Storage" and method "get" this is "Storage.get", used in every message and handed
  // to makePromise for its log lines.
  const std::string qualifiedName = module->name() + "." + method.jsName;
  const std::size_t expected = method.signature.javaScriptArgumentCount();
  // Extra arguments are refused as well as missing ones: expected 2 and given 3 gives
  // "Storage.get(): expects 2 argument(s) but got 3".
  if (argumentCount != expected) {
    return refuseArguments(context, method, exception,
                           qualifiedName + "(): expects " + std::to_string(expected) +
                               " argument(s) but got " + std::to_string(argumentCount));
  }
  std::vector<Id> objects;
  objects.reserve(method.signature.parameterTypes.size());
  // The first bad argument stops the loop, and its number counts from 1 in the message.
  for (std::size_t i = 0; i < expected; ++i) {
    std::string mismatch =
        argumentMismatch(context, arguments[i], method.signature.parameterTypes[i]);
    if (!mismatch.empty()) {
      return refuseArguments(
          context, method, exception,
          qualifiedName + "(): argument " + std::to_string(i + 1) + " " + mismatch);
    }
    // Conversion may still refuse a value that passed the type check; its own refusal text
    // completes the message.
    ConvertedObject argument = objectFromJSValue(context, arguments[i]);
    if (!argument.converted()) {
      return refuseArguments(
          context, method, exception,
          qualifiedName + "(): argument " + std::to_string(i + 1) + " " + argument.refusal);
    }
    objects.push_back(std::move(argument.object));
  }

  // Stays null for methods that take no promise callbacks.
  JSObjectRef promise = nullptr;
  if (method.signature.returnsPromise()) {
    // Made now, on the JavaScript thread, so the calling script's stack is kept. The two blocks go
    // after the converted arguments, last in the signature.
    RCTPromiseCallbacks callbacks = makePromise(executor, qualifiedName, &promise);
    objects.push_back(RCTPromiseResolveBlockObject::make(std::move(callbacks.resolve)));
    objects.push_back(RCTPromiseRejectBlockObject::make(std::move(callbacks.reject)));
  }

  // The converted objects are moved into the call and the module is shared, so both live until the
  // queued call runs.
  auto call = [module, selector = method.signature.selector, objects = std::move(objects),
               qualifiedName]() -> Id {
    // The instance is made here on first need: on the JavaScript thread for synchronous methods,
    // otherwise wherever the method queue runs the call.
    Id instance = module->instance();
    // A missing instance or selector is logged as an error and nothing is sent.
    if (!instance || !instance->objcClass().instancesRespondToSelector(selector)) {
      RCTLogNativeInternal(RCTLogLevel::Error, "RCTModuleObjects", __LINE__,
                           "%@ cannot be called: the module has no method %@",
                           {qualifiedName, selector});
      return nullptr;
    }
    return instance->objcClass().sendInstanceMethod(*instance, selector, objects);
  };
  // A synchronous call blocks the script and converts the native result straight back.
  if (method.isSync) return jsValueFromObject(context, call());
  // The queued wrapper drops the result; asynchronous methods answer only through their promise.
  methodQueue(method.jsName, [call = std::move(call)] { call(); });
  // The promise is settled later by the resolve or reject block passed to the method.
  return promise != nullptr ? promise : JSValueMakeUndefined(context);
}

}  // namespace

// "NSString*" with null gives empty; "BOOL" with undefined gives "must be a boolean" because
// scalars are not nullable; an unlisted type such as "CGRect" gives "has a native type (CGRect)
// that JavaScript cannot pass".
std::string argumentMismatch(JSContextRef context, JSValueRef value, const std::string& type) {
  for (const TypeRule& rule : kTypeRules) {
    if (type != rule.type) continue;
    if (rule.nullable && isNullish(context, value)) return {};
    return rule.accepts(context, value) ? std::string()
                                        : std::string("must be ") + rule.expectation;
  }
  return "has a native type (" + type + ") that JavaScript cannot pass";
}

JSObjectRef makeLegacyModuleObject(const std::shared_ptr<JSExecutor>& executor,
                                   const std::shared_ptr<RCTModuleData>& module,
                                   RCTMethodQueue methodQueue) {
  JSContextRef context = executor->globalContext();
  JSObjectRef object = JSObjectMake(context, nullptr, nullptr);
  // Held weakly so the functions on the object do not keep the executor alive.
  std::weak_ptr<JSExecutor> weakExecutor = executor;
  for (std::size_t index = 0; index < module->methods().size(); ++index) {
    const RCTExportedMethod& method = module->methods()[index];
    // Captures the method's index rather than a reference and reads the record again on each call;
    // the shared module keeps the records alive.
    auto function =
        makeHostFunction(context, method.jsName,
                         [weakExecutor, module, index, methodQueue](
                             JSContextRef ctx, JSObjectRef, std::size_t count,
                             const JSValueRef arguments[], JSValueRef* exception) -> JSValueRef {
                           // Once the executor is destroyed, calls do nothing and answer
                           // undefined.
                           auto self = weakExecutor.lock();
                           if (!self) return JSValueMakeUndefined(ctx);
                           return callExportedMethod(self, module, module->methods()[index],
                                                     methodQueue, ctx, count, arguments, exception);
                         });
    setProperty(context, object, method.jsName, function);
  }
  return object;
}

JSObjectRef makeTurboModuleObject(const std::shared_ptr<JSExecutor>& executor,
                                  const std::shared_ptr<react::TurboModule>& binding) {
  JSContextRef context = executor->globalContext();
  JSObjectRef object = JSObjectMake(context, nullptr, nullptr);
  std::weak_ptr<JSExecutor> weakExecutor = executor;
  for (const auto& [name, metadata] : binding->methodMap_) {
    auto invoker = metadata.invoker;
    const std::size_t declared = metadata.argCount;
    auto function = makeHostFunction(
        context, name,
        [weakExecutor, binding, invoker, declared](JSContextRef ctx, JSObjectRef, std::size_t count,
                                                   const JSValueRef arguments[],
                                                   JSValueRef* exception) -> JSValueRef {
          auto self = weakExecutor.lock();
          if (!self) return JSValueMakeUndefined(ctx);
          // Arguments beyond those the method declares are never looked at.
          const std::size_t given = std::min(count, declared);
          std::vector<jsi::Value> values;
          values.reserve(given);
          // Each engine value is wrapped as a jsi::Value tied to this executor.
          for (std::size_t i = 0; i < given; ++i) values.emplace_back(*self, arguments[i]);
          try {
            // Only jsi::JSError is caught; its kind decides between a TypeError and a plain Error.
            jsi::Value result = invoker(*self, *binding, values.data(), values.size());
            return result.toEngineValue(ctx);
          } catch (const jsi::JSError& error) {
            *exception =
                makeError(ctx, error.what(), error.kind() == jsi::JSError::Kind::TypeError);
            return JSValueMakeUndefined(ctx);
          }
        });
    setProperty(context, object, name, function);
  }
  return object;
}

}  // namespace rn
