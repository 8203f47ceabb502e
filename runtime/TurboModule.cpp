/*
 * Turns a JavaScript call on a module binding into a call of the native instance's method by
 * selector. invokeObjCMethod refuses every result kind but void, logging the refusal. It then
 * converts each argument to an object on the calling thread and stops with a TypeError at the
 * first argument that fails. Only when all succeed does it build a closure holding the instance,
 * selector and objects, which runs through the native method call invoker when one was given, or
 * at once otherwise.
 */
#include "runtime/TurboModule.h"

#include <JavaScriptCore/JavaScript.h>

#include <vector>

#include "platform/foundation/ObjCClass.h"
#include "runtime/RCTLog.h"
#include "runtime/engine/JSValueConversion.h"

namespace react {

ObjCTurboModule::ObjCTurboModule(const InitParams& params)
    : TurboModule(params.moduleName, params.jsInvoker),
      instance_(params.instance),
      nativeMethodCallInvoker_(params.nativeMethodCallInvoker) {}

jsi::Value ObjCTurboModule::invokeObjCMethod(jsi::Runtime& runtime,
                                             TurboModuleMethodValueKind valueKind,
                                             const std::string& methodName,
                                             std::string_view selector, const jsi::Value* arguments,
                                             std::size_t count) {
  // Refused before any argument is read, so a non-void call neither throws for bad arguments nor
  // reaches the instance.
  if (valueKind != VoidKind) {
    RCTLogNativeInternal(RCTLogLevel::Error, "ObjCTurboModule", __LINE__,
                         "Method %@.%@ asks for a kind of result that is not supported",
                         {name_, methodName});
    return jsi::Value::undefined();
  }
  // Arguments become objects now, on the JavaScript thread; the call itself runs later on the
  // module's method queue.
  std::vector<Id> objects;
  objects.reserve(count);
  JSGlobalContextRef context = runtime.globalContext();
  for (std::size_t i = 0; i < count; ++i) {
    rn::ConvertedObject argument =
        rn::objectFromJSValue(context, arguments[i].toEngineValue(context));
    if (!argument.converted()) {
      // The position is counted from one, so a failure at i = 0 reads "argument 1". Throwing here,
      // before anything is queued, means a bad later argument leaves no partial call behind.
      throw jsi::JSError(jsi::JSError::Kind::TypeError, name_ + "." + methodName + "(): argument " +
                                                            std::to_string(i + 1) + " " +
                                                            argument.refusal);
    }
    objects.push_back(std::move(argument.object));
  }
  Id instance = instance_;
  std::string sel(selector);
  // The closure holds its own instance, selector and objects by value, so it needs neither the
  // runtime nor the arguments array when it runs later.
  auto call = [instance, sel, objects = std::move(objects)] {
    // A null instance makes the queued call do nothing.
    if (instance) instance->objcClass().sendInstanceMethod(*instance, sel, objects);
  };
  if (nativeMethodCallInvoker_) {
    nativeMethodCallInvoker_->invokeAsync(methodName, std::move(call));
  } else {
    // Without an invoker the method runs on the calling thread before undefined is returned.
    call();
  }
  return jsi::Value::undefined();
}

}  // namespace react
