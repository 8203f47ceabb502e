/*
 * Holds the one item provider of a drag item; the constructor and the static maker both move the
 * shared pointer in, and the reader hands it back by reference.
 */
#pragma once

#include <memory>

#include "platform/foundation/NSObject.h"
#include "platform/uikit/NSItemProvider.h"

// One item of a drag: the provider of its data. Immutable.
class UIDragItem final : public NSObject {
 public:
  explicit UIDragItem(std::shared_ptr<NSItemProvider> itemProvider)
      : itemProvider_(std::move(itemProvider)) {}
  static std::shared_ptr<UIDragItem> initWithItemProvider(
      std::shared_ptr<NSItemProvider> itemProvider) {
    return std::make_shared<UIDragItem>(std::move(itemProvider));
  }

  // The reference stays valid only while this item lives.
  const std::shared_ptr<NSItemProvider>& itemProvider() const { return itemProvider_; }

 private:
  std::shared_ptr<NSItemProvider> itemProvider_;
};
