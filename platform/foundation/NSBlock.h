#pragma once

#include <functional>
#include <memory>

#include "platform/foundation/NSObject.h"

// A callable carried as an object, so that callbacks can travel as method arguments.
template <class Signature>
class NSBlock final : public NSObject {
 public:
  explicit NSBlock(std::function<Signature> function) : function_(std::move(function)) {}
  static std::shared_ptr<NSBlock> make(std::function<Signature> function) {
    return std::make_shared<NSBlock>(std::move(function));
  }
  const std::function<Signature>& function() const { return function_; }

 private:
  std::function<Signature> function_;
};
