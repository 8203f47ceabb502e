#include "platform/uikit/images/ImageHeader.h"

#include <sys/types.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <vector>

#include "platform/uikit/images/FileBytes.h"
#include "platform/uikit/images/HEIFHeader.h"
#include "platform/uikit/images/PixbufSizeProbe.h"
#include "platform/uikit/images/TIFFHeader.h"

namespace uikit::images {

namespace {

constexpr unsigned char kStartOfScan = 0xDA;
constexpr unsigned char kEndOfImage = 0xD9;
constexpr unsigned char kApp1 = 0xE1;
constexpr char kExifSignature[] = "Exif\0";  // with the terminator: "Exif", then two zero bytes

bool looksLikeJPEG(std::span<const unsigned char> head) {
  return head.size() >= 3 && head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF;
}

// The orientation in a JPEG's EXIF block, found by walking its segments up to the start of the
// scan; 1 when it states none.
int jpegOrientation(int fd) {
  std::uint64_t at = 2;
  while (at < kMaxHeaderBytes) {
    std::array<unsigned char, 4> marker{};
    if (!readAt(fd, at, marker) || marker[0] != 0xFF) return 1;
    if (marker[1] == 0xFF) {  // fill byte before a marker
      ++at;
      continue;
    }
    if (marker[1] == kStartOfScan || marker[1] == kEndOfImage) return 1;
    const std::uint16_t length = read16(marker.data() + 2, true);
    if (length < 2) return 1;
    if (marker[1] == kApp1 && length >= 2 + sizeof(kExifSignature) + 8) {
      std::vector<unsigned char> segment(length - 2);
      if (!readAt(fd, at + 4, segment)) return 1;
      if (std::memcmp(segment.data(), kExifSignature, sizeof(kExifSignature)) == 0) {
        const std::span<const unsigned char> tiff =
            std::span<const unsigned char>(segment).subspan(sizeof(kExifSignature));
        const auto fields = readTIFFFields([tiff](std::uint64_t offset, auto out) {
          if (offset > tiff.size() || out.size() > tiff.size() - offset) return false;
          std::memcpy(out.data(), tiff.data() + offset, out.size());
          return true;
        });
        return fields && fields->orientation ? *fields->orientation : 1;
      }
    }
    at += 2 + std::uint64_t{length};
  }
  return 1;
}

std::optional<ImageHeader> tiffHeader(int fd) {
  const auto fields = readTIFFFields(
      [fd](std::uint64_t offset, std::span<unsigned char> out) { return readAt(fd, offset, out); });
  if (!fields || !fields->width || !fields->height) return std::nullopt;
  return ImageHeader{*fields->width, *fields->height, fields->orientation.value_or(1)};
}

}  // namespace

std::optional<ImageHeader> readImageHeader(int fd) {
  std::array<unsigned char, 4096> buffer{};
  const ssize_t length = pread(fd, buffer.data(), buffer.size(), 0);
  if (length <= 0) return std::nullopt;
  const auto head = std::span<const unsigned char>(buffer).first(static_cast<std::size_t>(length));
  // TIFF and HEIF loaders take the whole file before they say anything, so those two formats are
  // read here, from the few bytes that state their size.
  if (looksLikeTIFF(head)) return tiffHeader(fd);
  if (looksLikeHEIF(head)) return readHEIFHeader(fd);
  const auto size = probeSizeWithPixbufLoader(fd, head);
  if (!size) return std::nullopt;
  return ImageHeader{size->first, size->second, looksLikeJPEG(head) ? jpegOrientation(fd) : 1};
}

}  // namespace uikit::images
