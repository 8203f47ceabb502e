#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <utility>

namespace uikit::images {

// The size in pixels that the system's image loader (GdkPixbuf) finds for the file, feeding it at
// most kMaxHeaderBytes and stopping it as soon as it knows the size, before it decodes pixels.
// `head` is the file's first bytes, which choose the loader. None when the loader finds no image,
// or no size within the bytes it is given.
std::optional<std::pair<std::uint32_t, std::uint32_t>> probeSizeWithPixbufLoader(
    int fd, std::span<const unsigned char> head);

}  // namespace uikit::images
