/*
 * Converts between JavaScript values and Foundation objects, and between the engine's UTF-16
 * strings and UTF-8 text. Strings pass through local UTF-8 encode and decode helpers that turn
 * lone surrogates and malformed bytes into U+FFFD. objectFromJSValue walks arrays and objects with
 * an explicit stack of ContainerFrame: each frame protects its object, reads one child at a time
 * and collects the converted children, and a finished frame's result is added to the frame below
 * it. jsValueFromObject goes the other way by recursion, choosing the JavaScript kind from the
 * Foundation object's dynamic type.
 */
#include "runtime/engine/JSValueConversion.h"

#include <memory>
#include <optional>
#include <unordered_set>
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

// Writes one code point as one to four bytes, chosen by its range; for example U+00E9 is below
// 0x800, so it becomes 0xC3 (0xC0 | 0xE9 >> 6) and 0xA9 (0x80 | 0xE9 & 0x3F).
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
    // The lead byte's high bits give the sequence length and its payload bits; minimum is the
    // smallest code point that really needs that length, so an overlong form such as 0xC0 0x80
    // (which decodes to 0) is refused, consuming only 0xC0, and the 0x80 then becomes its own
    // U+FFFD.
    length = 2, c = lead & 0x1F, minimum = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, c = lead & 0x0F, minimum = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, c = lead & 0x07, minimum = 0x10000;
  } else {
    ++i;
    return kReplacement;
  }
  // A sequence cut off by the end of the input yields U+FFFD rather than reading past the view.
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
  // Beyond U+10FFFF or an encoded surrogate half is not a valid scalar value, so it is replaced
  // too.
  if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
    ++i;
    return kReplacement;
  }
  i += length;
  return c;
}

}  // namespace

// Each UTF-16 unit yields at least one byte, so reserving the unit count never over-reserves.
std::string stringFromJSString(JSStringRef string) {
  const JSChar* units = JSStringGetCharactersPtr(string);
  const std::size_t length = JSStringGetLength(string);
  std::string out;
  out.reserve(length);
  for (std::size_t i = 0; i < length; ++i) {
    const char32_t unit = units[i];
    // A high surrogate followed by a low one is one supplementary code point: D83D DE00 gives
    // 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, and both units are consumed.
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

// Every decoded code point gives at most as many UTF-16 units as it took bytes, so the byte count
// is enough to reserve.
JSStringRef makeJSString(std::string_view utf8) {
  std::vector<JSChar> units;
  units.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    const char32_t c = decodeUTF8(utf8, i);
    // Splits a supplementary code point into a surrogate pair, the reverse of stringFromJSString:
    // 0x1F600 gives 0xD83D and 0xDE00.
    if (c >= 0x10000) {
      units.push_back(static_cast<JSChar>(0xD800 + ((c - 0x10000) >> 10)));
      units.push_back(static_cast<JSChar>(0xDC00 + ((c - 0x10000) & 0x3FF)));
    } else {
      units.push_back(static_cast<JSChar>(c));
    }
  }
  return JSStringCreateWithCharacters(units.data(), units.size());
}

// Uses the engine's own string conversion; when it fails (its exception is not kept) the answer is
// the empty string.
std::string stringFromJSValue(JSContextRef context, JSValueRef value) {
  JSStringRef string = JSValueToStringCopy(context, value, nullptr);
  if (string == nullptr) return "";
  auto holder = JSStringHolder::adopt(string);
  return stringFromJSString(holder.get());
}

namespace {

// A value that needs no walk (anything but an array or a plain object), converted; none for an
// array or object, which the walk takes apart.
std::optional<Id> scalarFromJSValue(JSContextRef context, JSValueRef value) {
  // A null value reference is taken as undefined, which converts to none.
  if (value == nullptr) return Id();
  switch (JSValueGetType(context, value)) {
    case kJSTypeUndefined:
    case kJSTypeNull:
      return Id();
    case kJSTypeBoolean:
      return NSNumber::numberWithBool(JSValueToBoolean(context, value));
    case kJSTypeNumber:
      return NSNumber::numberWithDouble(JSValueToNumber(context, value, nullptr));
    case kJSTypeString:
      return NSString::make(stringFromJSValue(context, value));
    default:
      break;
  }
  // Functions, and values that give no object, convert to none; only other objects, arrays
  // included, answer nullopt and are walked.
  JSObjectRef object = JSValueToObject(context, value, nullptr);
  if (object == nullptr || JSObjectIsFunction(context, object)) return Id();
  return std::nullopt;
}

// One array or object being converted: its elements or properties so far, and the next to read.
// The object stays protected from the collector while it is on the walk's stack: a getter run
// by the walk may drop the last reference to it from JavaScript.
class ContainerFrame {
 public:
  // A length of 0, NaN or below 1 gives no elements; a fractional length is truncated, so 2.5
  // reads two elements.
  ContainerFrame(JSContextRef context, JSObjectRef object, bool isArray)
      : context_(context), object_(object), isArray_(isArray) {
    JSValueProtect(context_, object_);
    if (isArray_) {
      JSStringHolder lengthName("length");
      const double length = JSValueToNumber(
          context_, JSObjectGetProperty(context_, object_, lengthName.get(), nullptr), nullptr);
      // A proxy may answer any length; only an array's own range is read.
      count_ = length >= 1 && length <= 4294967295.0 ? static_cast<std::size_t>(length) : 0;
    } else {
      names_ = JSObjectCopyPropertyNames(context_, object_);
      count_ = JSPropertyNameArrayGetCount(names_);
    }
  }
  // Frames cannot be copied, so each protect is matched by exactly one unprotect here, even when
  // the walk returns early.
  ~ContainerFrame() {
    if (names_ != nullptr) JSPropertyNameArrayRelease(names_);
    JSValueUnprotect(context_, object_);
  }
  ContainerFrame(const ContainerFrame&) = delete;
  ContainerFrame& operator=(const ContainerFrame&) = delete;

  JSObjectRef object() const { return object_; }
  std::size_t count() const { return count_; }
  bool finished() const { return next_ == count_; }

  // Reads the next element or property; its converted value is given to add() later.
  JSValueRef readNext() {
    // next_ moves on before the read, so add() finds the name of this property at next_ - 1.
    const std::size_t index = next_++;
    if (isArray_)
      return JSObjectGetPropertyAtIndex(context_, object_, static_cast<unsigned>(index), nullptr);
    return JSObjectGetProperty(context_, object_, JSPropertyNameArrayGetNameAtIndex(names_, index),
                               nullptr);
  }
  // The converted value of the element or property read last.
  void add(Id item) {
    if (isArray_) {
      // Arrays keep every position: an element that gives none becomes NSNull, so indices still
      // match.
      items_.push_back(item ? std::move(item) : NSNull::null());
    } else if (item) {
      entries_[stringFromJSString(JSPropertyNameArrayGetNameAtIndex(names_, next_ - 1))] =
          std::move(item);
    }
  }
  Id result() {
    if (isArray_) return NSArray::make(std::move(items_));
    return NSDictionary::make(std::move(entries_));
  }

 private:
  JSContextRef context_;
  JSObjectRef object_;
  bool isArray_;
  JSPropertyNameArrayRef names_ = nullptr;
  std::size_t count_ = 0;
  std::size_t next_ = 0;
  std::vector<Id> items_;
  NSDictionary::Storage entries_;
};

}  // namespace

// The explicit stack replaces recursion; a top-level scalar is answered at once without building
// any frame.
ConvertedObject objectFromJSValue(JSContextRef context, JSValueRef value) {
  if (auto scalar = scalarFromJSValue(context, value)) return {std::move(*scalar), {}};
  std::vector<std::unique_ptr<ContainerFrame>> stack;
  // The objects on the stack: meeting one of them again is a cycle. An object met twice side by
  // side is no cycle, and is converted twice.
  std::unordered_set<JSObjectRef> open;
  // Starts at 1 for the outermost value; each container entered adds its element count, so [[1,
  // 2], 3] counts 1 + 2 + 2 = 5.
  std::size_t values = 1;
  auto enter = [&](JSValueRef container) -> std::string {
    // Checked before the push, so the stack never holds more than kMaximumConversionDepth frames.
    if (stack.size() == kMaximumConversionDepth) {
      return "is nested deeper than " + std::to_string(kMaximumConversionDepth) + " levels";
    }
    JSObjectRef object = JSValueToObject(context, container, nullptr);
    if (!open.insert(object).second) return "contains a cycle";
    stack.push_back(
        std::make_unique<ContainerFrame>(context, object, JSValueIsArray(context, container)));
    // The frame is already pushed when the limit is checked; returning the refusal destroys the
    // stack, so its object is unprotected with the rest.
    values += stack.back()->count();
    if (values > kMaximumConversionValues) {
      return "holds more than " + std::to_string(kMaximumConversionValues) + " values";
    }
    return {};
  };
  if (std::string refusal = enter(value); !refusal.empty()) return {nullptr, std::move(refusal)};
  for (;;) {
    ContainerFrame& top = *stack.back();
    if (top.finished()) {
      Id done = top.result();
      // Leaving the open set once converted lets the same object met later beside it be converted
      // again rather than called a cycle.
      open.erase(top.object());
      stack.pop_back();
      if (stack.empty()) return {std::move(done), {}};
      stack.back()->add(std::move(done));
      continue;
    }
    // Reading may run a getter, which can change or drop objects, so the frame's protection must
    // hold throughout.
    JSValueRef item = top.readNext();
    if (auto scalar = scalarFromJSValue(context, item)) {
      top.add(std::move(*scalar));
    } else if (std::string refusal = enter(item); !refusal.empty()) {
      return {nullptr, std::move(refusal)};
    }
  }
}

// Checks go from the most specific kind; a boolean NSNumber becomes a boolean rather than 0 or 1,
// and an object of any other kind becomes undefined.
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
    // A plain object with no class, so each key becomes an ordinary own property.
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
