/*
 * Implements jsi::Value's hold on engine values. Undefined, null and booleans are stored as a kind
 * alone, while every other value keeps a retained global context and a protection on the value.
 * Copies add one retain and one protect, moves transfer both, and release undoes exactly one pair,
 * so each live Value accounts only for its own hold.
 */
#include "runtime/jsi/jsi.h"

#include <JavaScriptCore/JavaScript.h>

#include <utility>

namespace jsi {

Value::Value(Runtime& runtime, const OpaqueJSValue* value) {
  JSGlobalContextRef context = runtime.globalContext();
  if (value == nullptr || JSValueIsUndefined(context, value)) return;
  if (JSValueIsNull(context, value)) {
    kind_ = Kind::Null;
    return;
  }
  if (JSValueIsBoolean(context, value)) {
    kind_ = JSValueToBoolean(context, value) ? Kind::True : Kind::False;
    return;
  }
  kind_ = Kind::Engine;
  context_ = JSGlobalContextRetain(context);
  value_ = value;
  JSValueProtect(context_, value_);
}

Value::Value(const Value& other) : kind_(other.kind_), context_(other.context_), value_(other.value_) {
  if (context_ != nullptr) {
    JSGlobalContextRetain(context_);
    JSValueProtect(context_, value_);
  }
}

Value::Value(Value&& other) noexcept
    : kind_(std::exchange(other.kind_, Kind::Undefined)),
      context_(std::exchange(other.context_, nullptr)),
      value_(std::exchange(other.value_, nullptr)) {}

// Takes its argument by value, so one operator serves both copy and move; the old contents end up
// in other and are released by its destructor.
Value& Value::operator=(Value other) noexcept {
  std::swap(kind_, other.kind_);
  std::swap(context_, other.context_);
  std::swap(value_, other.value_);
  return *this;
}

Value::~Value() { release(); }

void Value::release() {
  if (context_ != nullptr) {
    // Unprotects while the context is still retained, so the context outlives the call that needs
    // it.
    JSValueUnprotect(context_, value_);
    JSGlobalContextRelease(context_);
  }
  context_ = nullptr;
  value_ = nullptr;
}

const OpaqueJSValue* Value::toEngineValue(const OpaqueJSContext* context) const {
  switch (kind_) {
    case Kind::Undefined:
      return JSValueMakeUndefined(context);
    case Kind::Null:
      return JSValueMakeNull(context);
    case Kind::True:
      return JSValueMakeBoolean(context, true);
    case Kind::False:
      return JSValueMakeBoolean(context, false);
    // Engine values are returned as stored; the context argument is used only to make the other
    // kinds.
    case Kind::Engine:
      return value_;
  }
  return JSValueMakeUndefined(context);
}

}  // namespace jsi
