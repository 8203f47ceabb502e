#pragma once

#include <memory>
#include <string_view>

#include "platform/foundation/NSObject.h"
#include "platform/uikit/CGGeometry.h"

// An image file's measurements. Only the header is read, never the pixels, so making one is cheap
// and holds no image data. Immutable; safe from any thread.
class UIImage final : public NSObject {
 public:
  explicit UIImage(CGSize size) : size_(size) {}

  // The image in the file at the path; none when the file is missing, unreadable or not an image
  // in a format the system's image loaders know.
  static std::shared_ptr<UIImage> imageWithContentsOfFile(std::string_view path);

  // In points; one point is one pixel (files carry no scale).
  CGSize size() const { return size_; }

 private:
  CGSize size_;
};
