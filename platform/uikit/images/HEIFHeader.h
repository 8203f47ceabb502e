#pragma once

#include <optional>
#include <span>

#include "platform/uikit/images/ImageHeader.h"

namespace uikit::images {

// True when the bytes start a HEIF file (HEIC, AVIF and their kin): an "ftyp" box that names one
// of the HEIF image brands.
bool looksLikeHEIF(std::span<const unsigned char> head);

// The primary image of a HEIF file, from its metadata box alone: its stored size ("ispe") and the
// rotation ("irot") and mirroring ("imir") it is shown with, in the order the file applies them.
// None when the file is damaged, has no primary image, or its metadata box is larger than
// kMaxHeaderBytes. No coded image data is read.
std::optional<ImageHeader> readHEIFHeader(int fd);

}  // namespace uikit::images
