#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>

namespace uikit::images {

// An image's stored size in pixels and the orientation in which it is shown, as the EXIF
// orientation values name it: 1 as stored; 2 mirrored left to right; 3 turned half round; 4
// mirrored top to bottom; 5 mirrored across the main diagonal; 6 turned a quarter clockwise; 7
// mirrored across the other diagonal; 8 turned a quarter anticlockwise. 5 to 8 show the image
// with its width and height exchanged.
struct ImageHeader {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  int orientation = 1;
};

// No header reader reads more of a file than this, nor feeds more of it to an image loader: a
// file whose size is not known within it yields no image. Cameras put at most a few hundred
// kilobytes of metadata ahead of an image's size.
inline constexpr std::uint64_t kMaxHeaderBytes = 1024 * 1024;

// Reads `out.size()` bytes at an offset of some byte source; false when they are not all there.
using ByteReader = std::function<bool(std::uint64_t offset, std::span<unsigned char> out)>;

// The image in an open file, read from its header alone; never decodes pixels. None when the
// content is no image that the system knows, or its size is not within kMaxHeaderBytes.
std::optional<ImageHeader> readImageHeader(int fd);

}  // namespace uikit::images
