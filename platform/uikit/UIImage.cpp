/*
 * Builds images from a file's header alone. imageWithContentsOfFile reads the header, then pairs
 * its pixel size with a scale taken from the file name and an orientation mapped from the EXIF
 * value. size divides by the scale and swaps the axes for quarter turns.
 */
#include "platform/uikit/UIImage.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <string>

#include "platform/foundation/NSBundle.h"
#include "platform/uikit/images/ImageHeader.h"

namespace {

// The EXIF orientation values 1 to 8 in the platform's terms.
UIImageOrientation orientationOfEXIF(int value) {
  constexpr std::array<UIImageOrientation, 8> kByEXIF = {
      UIImageOrientation::up,
      UIImageOrientation::upMirrored,
      UIImageOrientation::down,
      UIImageOrientation::downMirrored,
      UIImageOrientation::leftMirrored,
      UIImageOrientation::right,
      UIImageOrientation::rightMirrored,
      UIImageOrientation::left,
  };
  // Values outside 1 to 8, including 0, fall back to up; EXIF 6 takes index 5, right.
  return value >= 1 && value <= 8 ? kByEXIF[static_cast<std::size_t>(value - 1)]
                                  : UIImageOrientation::up;
}

bool turnsAQuarter(UIImageOrientation orientation) {
  switch (orientation) {
    case UIImageOrientation::left:
    case UIImageOrientation::right:
    case UIImageOrientation::leftMirrored:
    case UIImageOrientation::rightMirrored:
      return true;
    default:
      return false;
  }
}

}  // namespace

std::shared_ptr<UIImage> UIImage::imageWithContentsOfFile(std::string_view path) {
  if (path.empty()) return nullptr;
  const std::string pathText(path);
  // The descriptor is closed right after the header is read, whatever the read returned.
  const int fd = open(pathText.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return nullptr;
  const auto header = uikit::images::readImageHeader(fd);
  close(fd);
  if (!header) return nullptr;
  return std::make_shared<UIImage>(CGSizeMake(header->width, header->height), scaleOfFileName(path),
                                   orientationOfEXIF(header->orientation), pathText);
}

CGSize UIImage::size() const {
  // Example: 200 by 100 pixels at scale 2 with orientation right give 100 by 50 points, swapped to
  // 50 by 100.
  const CGSize points{pixelSize_.width / scale_, pixelSize_.height / scale_};
  return turnsAQuarter(orientation_) ? CGSize{points.height, points.width} : points;
}

CGFloat UIImage::scaleOfFileName(std::string_view path) {
  // With no slash, rfind gives npos, and npos + 1 wraps to 0, so the whole path is the name.
  std::string_view name = path.substr(path.rfind('/') + 1);
  if (const auto dot = name.rfind('.'); dot != std::string_view::npos && dot > 0) {
    name = name.substr(0, dot);
  }
  // Example: dir/icon@2x~ipad.png becomes icon@2x~ipad, then icon@2x, which gives scale 2.
  if (const auto tilde = name.rfind('~'); tilde != std::string_view::npos) {
    name = name.substr(0, tilde);
  }
  if (name.ends_with("@2x")) return 2;
  if (name.ends_with("@3x")) return 3;
  return 1;
}

std::shared_ptr<UIImage> UIImage::imageNamed(std::string_view name) {
  auto url = NSBundle::mainBundle()->URLForResource(name, "png");
  return url ? imageWithContentsOfFile(url->path()) : nullptr;
}
