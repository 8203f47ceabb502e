/*
 * Wraps native callables as JavaScriptCore function objects and gives small helpers for errors and
 * named properties. makeHostFunction heap-allocates the std::function and stores it as the private
 * data of an object of one shared class. Calling that object lands in callHostFunction, which runs
 * the stored function and turns any C++ exception into a JavaScript Error. The class's finalizer
 * deletes the function when the collector frees the object.
 */
#include "runtime/engine/HostFunction.h"

#include <exception>
#include <memory>
#include <string>

#include "runtime/engine/JSStringHolder.h"

namespace rn {
namespace {

JSValueRef callHostFunction(JSContextRef context, JSObjectRef function, JSObjectRef thisObject,
                            std::size_t argumentCount, const JSValueRef arguments[],
                            JSValueRef* exception) {
  auto* host = static_cast<HostFunction*>(JSObjectGetPrivate(function));
  // An object of this class without private data answers undefined instead of dereferencing null.
  if (host == nullptr) return JSValueMakeUndefined(context);
  try {
    return (*host)(context, thisObject, argumentCount, arguments, exception);
  } catch (const std::exception& error) {
    // A native failure must not unwind through the engine: it becomes a JavaScript exception.
    *exception = makeError(context, std::string("native error: ") + error.what());
  } catch (...) {
    *exception = makeError(context, "native error");
  }
  // Reached only after a catch, with *exception already set, so JavaScript sees the error thrown.
  return JSValueMakeUndefined(context);
}

void finalizeHostFunction(JSObjectRef function) {
  delete static_cast<HostFunction*>(JSObjectGetPrivate(function));
}

JSClassRef hostFunctionClass() {
  // The class is created once, on first use, and shared by every host function; it is never
  // released.
  static JSClassRef cls = [] {
    JSClassDefinition definition = kJSClassDefinitionEmpty;
    definition.className = "HostFunction";
    definition.callAsFunction = callHostFunction;
    definition.finalize = finalizeHostFunction;
    return JSClassCreate(&definition);
  }();
  return cls;
}

}  // namespace

JSObjectRef makeHostFunction(JSContextRef context, std::string_view name, HostFunction function) {
  auto* host = new HostFunction(std::move(function));
  JSObjectRef object = JSObjectMake(context, hostFunctionClass(), host);
  setProperty(context, object, "name", JSValueMakeString(context, JSStringHolder(name).get()));
  return object;
}

JSObjectRef makeError(JSContextRef context, std::string_view message, bool typeError) {
  JSStringHolder text(message);
  JSValueRef arguments[] = {JSValueMakeString(context, text.get())};
  // A plain Error comes straight from the engine.
  if (!typeError) return JSObjectMakeError(context, 1, arguments, nullptr);
  JSObjectRef global = JSContextGetGlobalObject(context);
  JSValueRef constructor = getProperty(context, global, "TypeError");
  JSObjectRef constructorObject = JSValueToObject(context, constructor, nullptr);
  // A script may have replaced or deleted the global TypeError, so a non-constructor value falls
  // back to a plain Error.
  if (constructorObject == nullptr || !JSObjectIsConstructor(context, constructorObject)) {
    return JSObjectMakeError(context, 1, arguments, nullptr);
  }
  return JSObjectCallAsConstructor(context, constructorObject, 1, arguments, nullptr);
}

void setProperty(JSContextRef context, JSObjectRef object, std::string_view name,
                 JSValueRef value) {
  JSStringHolder property(name);
  // The property is writable, enumerable and deletable. Any exception from a setter is discarded.
  JSObjectSetProperty(context, object, property.get(), value, kJSPropertyAttributeNone, nullptr);
}

JSValueRef getProperty(JSContextRef context, JSObjectRef object, std::string_view name) {
  JSStringHolder property(name);
  // A missing property comes back as undefined; a getter's exception is discarded.
  return JSObjectGetProperty(context, object, property.get(), nullptr);
}

}  // namespace rn
