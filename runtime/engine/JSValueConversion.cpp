#include "runtime/engine/JSValueConversion.h"

#include <vector>

#include "platform/foundation/NSArray.h"
#include "platform/foundation/NSDictionary.h"
#include "platform/foundation/NSNull.h"
#include "platform/foundation/NSNumber.h"
#include "platform/foundation/NSString.h"
#include "runtime/engine/JSStringHolder.h"

namespace rn {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

void appendUTF8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

// Decodes one UTF-8 sequence at i; an invalid sequence yields U+FFFD and consumes one byte.
char32_t decodeUTF8(std::string_view in, std::size_t& i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(in[k]); };
  const unsigned char lead = byte(i);
  std::size_t length = 0;
  char32_t c = 0;
  char32_t minimum = 0;
  if (lead < 0x80) {
    ++i;
    return lead;
  } else if ((lead & 0xE0) == 0xC0) {
    length = 2, c = lead & 0x1F, minimum = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, c = lead & 0x0F, minimum = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, c = lead & 0x07, minimum = 0x10000;
  } else {
    ++i;
    return kReplacement;
  }
  if (i + length > in.size()) {
    ++i;
    return kReplacement;
  }
  for (std::size_t k = 1; k < length; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) {
      ++i;
      return kReplacement;
    }
    c = (c << 6) | (byte(i + k) & 0x3F);
  }
  if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
    ++i;
    return kReplacement;
  }
  i += length;
  return c;
}

}  // namespace

std::string stringFromJSString(JSStringRef string) {
  const JSChar* units = JSStringGetCharactersPtr(string);
  const std::size_t length = JSStringGetLength(string);
  std::string out;
  out.reserve(length);
  for (std::size_t i = 0; i < length; ++i) {
    const char32_t unit = units[i];
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < length && units[i + 1] >= 0xDC00 &&
        units[i + 1] <= 0xDFFF) {
      appendUTF8(out, 0x10000 + ((unit - 0xD800) << 10) + (units[i + 1] - 0xDC00));
      ++i;
    } else if (unit >= 0xD800 && unit <= 0xDFFF) {
      appendUTF8(out, kReplacement);
    } else {
      appendUTF8(out, unit);
    }
  }
  return out;
}

JSStringRef makeJSString(std::string_view utf8) {
  std::vector<JSChar> units;
  units.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    const char32_t c = decodeUTF8(utf8, i);
    if (c >= 0x10000) {
      units.push_back(static_cast<JSChar>(0xD800 + ((c - 0x10000) >> 10)));
      units.push_back(static_cast<JSChar>(0xDC00 + ((c - 0x10000) & 0x3FF)));
    } else {
      units.push_back(static_cast<JSChar>(c));
    }
  }
  return JSStringCreateWithCharacters(units.data(), units.size());
}

std::string stringFromJSValue(JSContextRef context, JSValueRef value) {
  JSStringRef string = JSValueToStringCopy(context, value, nullptr);
  if (string == nullptr) return "";
  auto holder = JSStringHolder::adopt(string);
  return stringFromJSString(holder.get());
}

Id objectFromJSValue(JSContextRef context, JSValueRef value) {
  if (value == nullptr) return nullptr;
  switch (JSValueGetType(context, value)) {
    case kJSTypeUndefined:
    case kJSTypeNull:
      return nullptr;
    case kJSTypeBoolean:
      return NSNumber::numberWithBool(JSValueToBoolean(context, value));
    case kJSTypeNumber:
      return NSNumber::numberWithDouble(JSValueToNumber(context, value, nullptr));
    case kJSTypeString:
      return NSString::make(stringFromJSValue(context, value));
    default:
      break;
  }
  JSObjectRef object = JSValueToObject(context, value, nullptr);
  if (object == nullptr || JSObjectIsFunction(context, object)) return nullptr;
  if (JSValueIsArray(context, value)) {
    JSStringHolder lengthName("length");
    const auto length = static_cast<unsigned>(JSValueToNumber(
        context, JSObjectGetProperty(context, object, lengthName.get(), nullptr), nullptr));
    std::vector<Id> items;
    items.reserve(length);
    for (unsigned i = 0; i < length; ++i) {
      Id item = objectFromJSValue(context, JSObjectGetPropertyAtIndex(context, object, i, nullptr));
      items.push_back(item ? item : NSNull::null());
    }
    return NSArray::make(std::move(items));
  }
  NSDictionary::Storage entries;
  JSPropertyNameArrayRef names = JSObjectCopyPropertyNames(context, object);
  const std::size_t count = JSPropertyNameArrayGetCount(names);
  for (std::size_t i = 0; i < count; ++i) {
    JSStringRef name = JSPropertyNameArrayGetNameAtIndex(names, i);
    Id item = objectFromJSValue(context, JSObjectGetProperty(context, object, name, nullptr));
    if (item) entries[stringFromJSString(name)] = item;
  }
  JSPropertyNameArrayRelease(names);
  return NSDictionary::make(std::move(entries));
}

JSValueRef jsValueFromObject(JSContextRef context, const Id& object) {
  if (!object) return JSValueMakeUndefined(context);
  if (std::dynamic_pointer_cast<NSNull>(object)) return JSValueMakeNull(context);
  if (auto number = std::dynamic_pointer_cast<NSNumber>(object)) {
    return number->isBoolean() ? JSValueMakeBoolean(context, number->boolValue())
                               : JSValueMakeNumber(context, number->doubleValue());
  }
  if (auto string = std::dynamic_pointer_cast<NSString>(object)) {
    JSStringHolder text(string->value());
    return JSValueMakeString(context, text.get());
  }
  if (auto array = std::dynamic_pointer_cast<NSArray>(object)) {
    // Elements go straight into the array: engine values kept only in heap memory would be
    // invisible to the collector.
    JSObjectRef result = JSObjectMakeArray(context, 0, nullptr, nullptr);
    unsigned index = 0;
    for (const Id& item : array->objects()) {
      JSObjectSetPropertyAtIndex(context, result, index++, jsValueFromObject(context, item),
                                 nullptr);
    }
    return result;
  }
  if (auto dictionary = std::dynamic_pointer_cast<NSDictionary>(object)) {
    JSObjectRef result = JSObjectMake(context, nullptr, nullptr);
    for (const auto& [key, value] : dictionary->entries()) {
      JSStringHolder name(key);
      JSObjectSetProperty(context, result, name.get(), jsValueFromObject(context, value),
                          kJSPropertyAttributeNone, nullptr);
    }
    return result;
  }
  return JSValueMakeUndefined(context);
}

}  // namespace rn
