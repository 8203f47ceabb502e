#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/foundation/NSObject.h"
#include "platform/uikit/CGGeometry.h"

// How an image's stored pixels are turned to be shown; the values are the original platform's.
enum class UIImageOrientation {
  up = 0,             // as stored
  down = 1,           // half a turn
  left = 2,           // a quarter turn anticlockwise
  right = 3,          // a quarter turn clockwise
  upMirrored = 4,     // mirrored left to right
  downMirrored = 5,   // mirrored top to bottom
  leftMirrored = 6,   // mirrored across the main diagonal
  rightMirrored = 7,  // mirrored across the other diagonal
};

// An image file's measurements and where it lies. Only the header is read, never the pixels, so
// making one is cheap and holds no image data (a display decodes the file when it draws it).
// Immutable; safe from any thread.
class UIImage final : public NSObject {
 public:
  UIImage(CGSize pixelSize, CGFloat scale, UIImageOrientation orientation, std::string path = {})
      : pixelSize_(pixelSize), scale_(scale), orientation_(orientation), path_(std::move(path)) {}

  // The image in the file at the path; none when the file is missing, unreadable or not an image
  // in a format the system's image loaders know (PNG, JPEG, GIF, BMP, TIFF, WebP, HEIC, ...), or
  // when its size is not stated within its first megabyte. The scale comes from the file name:
  // "name@2x.png" has scale 2, "name@3x.png" 3 (a device marker may follow: "name@2x~ipad.png"),
  // any other 1. The orientation is the one the file states (a JPEG's or TIFF's orientation tag,
  // a HEIF file's rotation and mirroring); up when it states none.
  static std::shared_ptr<UIImage> imageWithContentsOfFile(std::string_view path);
  // The PNG image resource of the main bundle with that name ("AppIcon": Resources/AppIcon.png);
  // none when there is no such image.
  static std::shared_ptr<UIImage> imageNamed(std::string_view name);

  // In points: the pixels divided by the scale, width and height exchanged when the orientation
  // turns the image a quarter (left, right and their mirrored forms).
  CGSize size() const;
  CGFloat scale() const { return scale_; }
  UIImageOrientation imageOrientation() const { return orientation_; }
  // The file the image was read from; empty for an image made from measurements alone.
  const std::string& path() const { return path_; }

  // The scale that a file name's marker gives: 2 for "@2x", 3 for "@3x" at the end of the name
  // before its extension (and any "~device" marker), else 1.
  static CGFloat scaleOfFileName(std::string_view path);

 private:
  CGSize pixelSize_;
  CGFloat scale_;
  UIImageOrientation orientation_;
  std::string path_;
};
