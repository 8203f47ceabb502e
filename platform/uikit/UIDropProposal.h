#pragma once

#include <memory>

#include "platform/foundation/NSObject.h"

// What a drop would do, with the platform's values.
enum class UIDropOperation : unsigned long {
  cancel = 0,     // no drop here; the drag goes on
  forbidden = 1,  // a drop here is not allowed
  copy = 2,
  move = 3,
};

// A drop target's answer to a drag that moves over it. Immutable.
class UIDropProposal final : public NSObject {
 public:
  explicit UIDropProposal(UIDropOperation operation) : operation_(operation) {}
  static std::shared_ptr<UIDropProposal> initWithDropOperation(UIDropOperation operation) {
    return std::make_shared<UIDropProposal>(operation);
  }

  UIDropOperation operation() const { return operation_; }

 private:
  UIDropOperation operation_;
};
