#pragma once

#include <JavaScriptCore/JavaScript.h>

#include <string_view>
#include <utility>

#include "runtime/engine/JSValueConversion.h"

namespace rn {

// Owns one reference to a JavaScript string: adopts a string that was just created, releases it
// when it goes.
class JSStringHolder {
 public:
  explicit JSStringHolder(std::string_view utf8) : string_(makeJSString(utf8)) {}
  static JSStringHolder adopt(JSStringRef string) { return JSStringHolder(string); }
  JSStringHolder(JSStringHolder&& other) noexcept
      : string_(std::exchange(other.string_, nullptr)) {}
  JSStringHolder(const JSStringHolder&) = delete;
  JSStringHolder& operator=(const JSStringHolder&) = delete;
  ~JSStringHolder() {
    if (string_ != nullptr) JSStringRelease(string_);
  }
  JSStringRef get() const { return string_; }

 private:
  explicit JSStringHolder(JSStringRef string) : string_(string) {}
  JSStringRef string_;
};

}  // namespace rn
