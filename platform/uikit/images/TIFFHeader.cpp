/*
 * Reads a TIFF structure's header and first directory through a ByteReader and picks out width,
 * height and orientation. readTIFFFields checks the byte-order mark with looksLikeTIFF and follows
 * the directory offset stored at byte 4. It then reads a bounded run of 12-byte entries and keeps
 * only values stored inside an entry itself.
 */
#include "platform/uikit/images/TIFFHeader.h"

#include <algorithm>
#include <array>
#include <vector>

#include "platform/uikit/images/FileBytes.h"

namespace uikit::images {

namespace {

constexpr std::uint16_t kImageWidth = 256;
constexpr std::uint16_t kImageLength = 257;
constexpr std::uint16_t kOrientation = 274;
constexpr std::uint16_t kTypeShort = 3;
constexpr std::uint16_t kTypeLong = 4;
constexpr std::size_t kEntryBytes = 12;
// Directories list their tags in ascending order, and the three read here come among the first
// few; a longer directory is read only this far.
constexpr std::size_t kMaxEntriesRead = 256;

// An entry is tag (bytes 0-1), type (2-3), count (4-7) and value (8-11). Only a single SHORT or
// LONG fits in the value bytes; any other count or type gives none.
std::optional<std::uint32_t> inlineNumber(const unsigned char* entry, bool bigEndian) {
  const auto type = read16(entry + 2, bigEndian);
  if (read32(entry + 4, bigEndian) != 1) return std::nullopt;
  if (type == kTypeShort) return read16(entry + 8, bigEndian);
  if (type == kTypeLong) return read32(entry + 8, bigEndian);
  return std::nullopt;
}

}  // namespace

bool looksLikeTIFF(std::span<const unsigned char> head) {
  if (head.size() < 4) return false;
  return (head[0] == 'I' && head[1] == 'I' && head[2] == 42 && head[3] == 0) ||
         (head[0] == 'M' && head[1] == 'M' && head[2] == 0 && head[3] == 42);
}

std::optional<TIFFFields> readTIFFFields(const ByteReader& read) {
  std::array<unsigned char, 8> header{};
  if (!read(0, header) || !looksLikeTIFF(header)) return std::nullopt;
  // "MM" means big-endian and "II" little-endian; every later read uses this order.
  const bool bigEndian = header[0] == 'M';
  const std::uint32_t directory = read32(header.data() + 4, bigEndian);
  std::array<unsigned char, 2> countBytes{};
  // An offset below 8 would point into the header, so it counts as damaged, as does an unreadable
  // entry count.
  if (directory < header.size() || !read(directory, countBytes)) return std::nullopt;
  const std::size_t count =
      std::min<std::size_t>(read16(countBytes.data(), bigEndian), kMaxEntriesRead);
  std::vector<unsigned char> entries(count * kEntryBytes);
  // The read starts 2 bytes past the directory offset, after the entry count. The sum is widened
  // to 64 bits so an offset near 2^32 cannot wrap.
  if (!read(std::uint64_t{directory} + 2, entries)) return std::nullopt;

  TIFFFields fields;
  for (std::size_t i = 0; i < count; ++i) {
    const unsigned char* entry = entries.data() + i * kEntryBytes;
    const auto tag = read16(entry, bigEndian);
    // Tags ascend, so once a tag above 274 appears none of the three can follow. For example, tag
    // 282 ends the loop.
    if (tag > kOrientation) break;
    const auto value = inlineNumber(entry, bigEndian);
    if (!value) continue;
    if (tag == kImageWidth) fields.width = *value;
    if (tag == kImageLength) fields.height = *value;
    // An orientation outside 1 to 8, such as 0 or 9, leaves the field none.
    if (tag == kOrientation && *value >= 1 && *value <= 8) {
      fields.orientation = static_cast<int>(*value);
    }
  }
  return fields;
}

}  // namespace uikit::images
