#pragma once

#include <memory>

#include "platform/foundation/NSObject.h"

// Carries a pointer to constant data as an object, for class methods that answer a record by
// address.
class NSValue final : public NSObject {
 public:
  explicit NSValue(const void* pointer) : pointer_(pointer) {}
  static std::shared_ptr<NSValue> valueWithPointer(const void* pointer) {
    return std::make_shared<NSValue>(pointer);
  }
  const void* pointerValue() const { return pointer_; }

 private:
  const void* pointer_;
};
