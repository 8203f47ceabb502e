#pragma once

// The small JavaScript interface that module bindings are written against: the runtime that runs
// the JavaScript application, and the values that cross between it and native code. The engine's
// own types stay behind it.

#include <cstddef>
#include <stdexcept>
#include <string>

struct OpaqueJSContext;
struct OpaqueJSValue;

namespace jsi {

// One JavaScript context. Used only on its JavaScript thread.
class Runtime {
 public:
  virtual ~Runtime() = default;
  // The engine's global context (for the runtime's own code).
  virtual OpaqueJSContext* globalContext() const = 0;
};

// A JavaScript value that stays alive (protected from the collector) as long as this object does.
// Undefined and null need no runtime. Copy, read and destroy on the JavaScript thread only.
class Value {
 public:
  Value() = default;
  static Value undefined() { return Value(); }
  static Value null() { return Value(Kind::Null); }
  Value(bool value) : kind_(value ? Kind::True : Kind::False) {}  // NOLINT: implicit like jsi
  // Adopts an engine value of the runtime's context and protects it.
  Value(Runtime& runtime, const OpaqueJSValue* value);

  Value(const Value& other);
  Value(Value&& other) noexcept;
  Value& operator=(Value other) noexcept;
  ~Value();

  bool isUndefined() const { return kind_ == Kind::Undefined; }
  bool isNull() const { return kind_ == Kind::Null; }
  bool isBool() const { return kind_ == Kind::True || kind_ == Kind::False; }
  bool getBool() const { return kind_ == Kind::True; }
  // Engine values (numbers, strings, objects): their engine reference, or none.
  const OpaqueJSValue* engineValue() const { return value_; }
  // The engine value in the given context, making undefined, null and booleans as needed.
  const OpaqueJSValue* toEngineValue(const OpaqueJSContext* context) const;

 private:
  enum class Kind { Undefined, Null, True, False, Engine };
  explicit Value(Kind kind) : kind_(kind) {}
  void release();

  Kind kind_ = Kind::Undefined;
  OpaqueJSContext* context_ = nullptr;
  const OpaqueJSValue* value_ = nullptr;
};

// Thrown by a binding's host function to fail the JavaScript call: the caller gets a TypeError
// with the message (a call whose arguments cannot be taken), or an Error.
class JSError : public std::runtime_error {
 public:
  enum class Kind { Error, TypeError };
  JSError(Kind kind, const std::string& message) : std::runtime_error(message), kind_(kind) {}
  Kind kind() const { return kind_; }

 private:
  Kind kind_;
};

}  // namespace jsi
