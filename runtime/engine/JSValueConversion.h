#pragma once

// Conversion between JavaScript values and Foundation objects, on the JavaScript thread.

#include <JavaScriptCore/JavaScript.h>

#include <cstddef>
#include <string>

#include "platform/foundation/NSObject.h"

namespace rn {

// The deepest nesting of arrays and objects that a conversion accepts (a bare array is 1 deep).
inline constexpr std::size_t kMaximumConversionDepth = 512;
// The most values (at every depth, the outermost one included) that a conversion accepts.
inline constexpr std::size_t kMaximumConversionValues = std::size_t{1} << 24;

// A JavaScript value as a Foundation object, or the reason it cannot be one.
struct ConvertedObject {
  Id object;
  // Empty when the value was converted; otherwise it completes "argument N ..." in an error
  // message, as "contains a cycle".
  std::string refusal;
  bool converted() const { return refusal.empty(); }
};

// undefined and null: none; booleans: a boolean NSNumber; numbers: NSNumber; strings: NSString
// (lone UTF-16 surrogates become U+FFFD); arrays: NSArray (holes and other values that give none
// become NSNull); other objects: NSDictionary of their own enumerable properties (those that give
// none are left out); functions: none. An object met again inside itself (a cycle), nesting deeper
// than kMaximumConversionDepth or more than kMaximumConversionValues values are refused. The walk
// keeps its own stack, so the depth of the value never touches the thread's stack.
ConvertedObject objectFromJSValue(JSContextRef context, JSValueRef value);
// The reverse; none gives undefined, NSNull gives null.
JSValueRef jsValueFromObject(JSContextRef context, const Id& object);

// A JavaScript string's text as UTF-8 (lone surrogates become U+FFFD).
std::string stringFromJSString(JSStringRef string);
std::string stringFromJSValue(JSContextRef context, JSValueRef value);
// A new JavaScript string (the caller releases it; see JSStringHolder).
JSStringRef makeJSString(std::string_view utf8);

}  // namespace rn
