/*
 * Wraps a UTF-8 string as an object so text can travel wherever an Id is expected; the value is
 * set once and then only read.
 */
#pragma once

#include <memory>
#include <string>

#include "platform/foundation/NSObject.h"

// An immutable text object, held as UTF-8.
class NSString final : public NSObject {
 public:
  explicit NSString(std::string value) : value_(std::move(value)) {}
  static std::shared_ptr<NSString> make(std::string value) {
    return std::make_shared<NSString>(std::move(value));
  }
  const std::string& value() const { return value_; }

 private:
  std::string value_;
};
