#pragma once

#include <memory>

#include "platform/foundation/NSObject.h"

// The object that stands for an explicit null inside collections.
class NSNull final : public NSObject {
 public:
  static std::shared_ptr<NSNull> null() {
    static const auto instance = std::make_shared<NSNull>();
    return instance;
  }
};
