#pragma once

#include <memory>
#include <variant>

#include "platform/foundation/NSObject.h"

// A number object that remembers whether it was made from a boolean, so that a boolean reaches
// JavaScript as true or false rather than as 1 or 0.
class NSNumber final : public NSObject {
 public:
  explicit NSNumber(bool value) : value_(value) {}
  explicit NSNumber(double value) : value_(value) {}
  static std::shared_ptr<NSNumber> numberWithBool(bool value) {
    return std::make_shared<NSNumber>(value);
  }
  static std::shared_ptr<NSNumber> numberWithDouble(double value) {
    return std::make_shared<NSNumber>(value);
  }

  bool isBoolean() const { return std::holds_alternative<bool>(value_); }
  bool boolValue() const { return isBoolean() ? std::get<bool>(value_) : doubleValue() != 0.0; }
  double doubleValue() const {
    return isBoolean() ? (std::get<bool>(value_) ? 1.0 : 0.0) : std::get<double>(value_);
  }

 private:
  std::variant<bool, double> value_;
};
