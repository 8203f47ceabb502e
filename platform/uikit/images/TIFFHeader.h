#pragma once

#include <cstdint>
#include <optional>

#include "platform/uikit/images/ImageHeader.h"

namespace uikit::images {

// What measuring needs of a TIFF structure's first directory (a TIFF file, or a JPEG's or HEIF's
// EXIF block, which is one): each field is none when the directory does not state it.
struct TIFFFields {
  std::optional<std::uint32_t> width;
  std::optional<std::uint32_t> height;
  std::optional<int> orientation;  // 1 to 8; other values are left out
};

// True when the bytes start a TIFF structure ("II*\0" or "MM\0*").
bool looksLikeTIFF(std::span<const unsigned char> head);

// Reads the first directory of the TIFF structure that starts at offset 0 of `read`. None when
// the structure is damaged. Reads only the header and a bounded part of that directory, wherever
// in the file it lies.
std::optional<TIFFFields> readTIFFFields(const ByteReader& read);

}  // namespace uikit::images
