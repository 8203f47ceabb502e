#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace uikit::images {

// Reads exactly `out.size()` bytes at `offset` of an open file; false on a short file or an error.
// Does not move the file's offset, so readers of one descriptor never disturb each other.
bool readAt(int fd, std::uint64_t offset, std::span<unsigned char> out);

// Big- or little-endian unsigned integers from the front of a byte span the caller has checked.
std::uint16_t read16(const unsigned char* bytes, bool bigEndian);
std::uint32_t read32(const unsigned char* bytes, bool bigEndian);
std::uint64_t read64(const unsigned char* bytes, bool bigEndian);

}  // namespace uikit::images
