#pragma once

#include <JavaScriptCore/JavaScript.h>

#include <functional>
#include <string_view>

namespace rn {

// A native function callable from JavaScript. It runs on the JavaScript thread; it reports a
// JavaScript exception by storing it in *exception and answering undefined.
using HostFunction = std::function<JSValueRef(JSContextRef context, JSObjectRef thisObject,
                                              std::size_t argumentCount,
                                              const JSValueRef arguments[], JSValueRef* exception)>;

// Makes a JavaScript function object that calls the host function. The function object owns the
// host function (and what it captures) until the collector finalises it.
JSObjectRef makeHostFunction(JSContextRef context, std::string_view name, HostFunction function);

// Makes a JavaScript Error (or TypeError when typeError is true) with the message.
JSObjectRef makeError(JSContextRef context, std::string_view message, bool typeError = false);

// Sets a property on an object (names are UTF-8).
void setProperty(JSContextRef context, JSObjectRef object, std::string_view name, JSValueRef value);
JSValueRef getProperty(JSContextRef context, JSObjectRef object, std::string_view name);

}  // namespace rn
