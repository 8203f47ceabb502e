#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/foundation/NSObject.h"
#include "platform/uikit/CGGeometry.h"

// An image file's measurements and where it lies. Only the header is read, never the pixels, so
// making one is cheap and holds no image data (a display decodes the file when it draws it).
// Immutable; safe from any thread.
class UIImage final : public NSObject {
 public:
  explicit UIImage(CGSize size, std::string path = {}) : size_(size), path_(std::move(path)) {}

  // The image in the file at the path; none when the file is missing, unreadable or not an image
  // in a format the system's image loaders know.
  static std::shared_ptr<UIImage> imageWithContentsOfFile(std::string_view path);
  // The PNG image resource of the main bundle with that name ("AppIcon": Resources/AppIcon.png);
  // none when there is no such image.
  static std::shared_ptr<UIImage> imageNamed(std::string_view name);

  // In points; one point is one pixel (files carry no scale).
  CGSize size() const { return size_; }
  // The file the image was read from; empty for an image made from a size alone.
  const std::string& path() const { return path_; }

 private:
  CGSize size_;
  std::string path_;
};
