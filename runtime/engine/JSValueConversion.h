#pragma once

// Conversion between JavaScript values and Foundation objects, on the JavaScript thread.

#include <JavaScriptCore/JavaScript.h>

#include <string>

#include "platform/foundation/NSObject.h"

namespace rn {

// undefined and null: none; booleans: a boolean NSNumber; numbers: NSNumber; strings: NSString
// (lone UTF-16 surrogates become U+FFFD); arrays: NSArray; other objects: NSDictionary of their
// own enumerable properties; functions: none.
Id objectFromJSValue(JSContextRef context, JSValueRef value);
// The reverse; none gives undefined, NSNull gives null.
JSValueRef jsValueFromObject(JSContextRef context, const Id& object);

// A JavaScript string's text as UTF-8 (lone surrogates become U+FFFD).
std::string stringFromJSString(JSStringRef string);
std::string stringFromJSValue(JSContextRef context, JSValueRef value);
// A new JavaScript string (the caller releases it; see JSStringHolder).
JSStringRef makeJSString(std::string_view utf8);

}  // namespace rn
