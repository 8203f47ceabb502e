/*
 * Reads raw bytes at fixed file offsets and decodes fixed-width unsigned integers from them in
 * either byte order, for the image header parsers.
 */
#include "platform/uikit/images/FileBytes.h"

#include <unistd.h>

#include <cerrno>

namespace uikit::images {

bool readAt(int fd, std::uint64_t offset, std::span<unsigned char> out) {
  std::size_t done = 0;
  while (done < out.size()) {
    const ssize_t got =
        pread(fd, out.data() + done, out.size() - done, static_cast<off_t>(offset + done));
    // An interrupted read is retried; a zero return means the file ended before the span was
    // filled, so the read fails.
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    done += static_cast<std::size_t>(got);
  }
  return true;
}

std::uint16_t read16(const unsigned char* bytes, bool bigEndian) {
  return bigEndian ? static_cast<std::uint16_t>(bytes[0] << 8 | bytes[1])
                   : static_cast<std::uint16_t>(bytes[1] << 8 | bytes[0]);
}

std::uint32_t read32(const unsigned char* bytes, bool bigEndian) {
  std::uint32_t value = 0;
  // Bytes 01 02 03 04 give 0x01020304 big-endian and 0x04030201 little-endian.
  for (int i = 0; i < 4; ++i) value = value << 8 | bytes[bigEndian ? i : 3 - i];
  return value;
}

std::uint64_t read64(const unsigned char* bytes, bool bigEndian) {
  std::uint64_t value = 0;
  for (int i = 0; i < 8; ++i) value = value << 8 | bytes[bigEndian ? i : 7 - i];
  return value;
}

}  // namespace uikit::images
