#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/NSObject.h"
#include "platform/uikit/UIDragItem.h"

// A drag as the drop target sees it while it moves over the target and when it is dropped: the
// dragged items, in the order of the drag. Immutable.
class UIDropSession final : public NSObject {
 public:
  explicit UIDropSession(std::vector<std::shared_ptr<UIDragItem>> items)
      : items_(std::move(items)) {}

  const std::vector<std::shared_ptr<UIDragItem>>& items() const { return items_; }

  // True when at least one item has a representation that conforms to one of the types.
  bool hasItemsConformingToTypeIdentifiers(const std::vector<std::string>& typeIdentifiers) const {
    for (const auto& item : items_) {
      if (!item || !item->itemProvider()) continue;
      for (const auto& type : typeIdentifiers) {
        if (item->itemProvider()->hasItemConformingToTypeIdentifier(type)) return true;
      }
    }
    return false;
  }

 private:
  std::vector<std::shared_ptr<UIDragItem>> items_;
};
