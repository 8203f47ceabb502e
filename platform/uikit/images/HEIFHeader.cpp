/*
 * Finds the stored size and shown orientation of a HEIF file's primary image by walking its boxes.
 * readHEIFHeader reads only top-level box headers until it meets "meta", then loads that box
 * alone. headerFromMeta takes the primary item id from "pitm", collects that item's property
 * indexes from every "ipma", and reads the matching "ispe", "irot" and "imir" entries of "ipco".
 * looksLikeHEIF is the separate check on the first bytes.
 */
#include "platform/uikit/images/HEIFHeader.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>
#include <vector>

#include "platform/uikit/images/FileBytes.h"
#include "platform/uikit/images/ImageOrientation.h"

namespace uikit::images {

namespace {

constexpr std::string_view kImageBrands[] = {"heic", "heix", "hevc", "hevx", "heim", "heis",
                                             "hevm", "hevs", "mif1", "msf1", "avif", "avis"};
// The metadata box comes among the first few boxes; a file that has not shown it by then is not
// read further.
constexpr int kMaxTopLevelBoxes = 32;

bool isImageBrand(const unsigned char* brand) {
  const std::string_view text(reinterpret_cast<const char*>(brand), 4);
  for (const auto known : kImageBrands) {
    if (text == known) return true;
  }
  return false;
}

struct Box {
  std::string_view type;
  std::span<const unsigned char> content;
};

// The boxes laid one after another in `bytes`; stops at the first that does not fit.
std::vector<Box> childBoxes(std::span<const unsigned char> bytes) {
  std::vector<Box> boxes;
  std::size_t at = 0;
  // Each box begins with a 32-bit big-endian size that counts its own header, then a 4-character
  // type. A size of 1 means a 64-bit size follows the type; a size of 0 means the box runs to the
  // end.
  while (bytes.size() - at >= 8) {
    std::uint64_t size = read32(bytes.data() + at, true);
    std::size_t header = 8;
    if (size == 1) {
      if (bytes.size() - at < 16) break;
      size = read64(bytes.data() + at + 8, true);
      header = 16;
    } else if (size == 0) {
      size = bytes.size() - at;
    }
    // For example, with 20 bytes left, a stated size of 24 ends the list here, keeping the boxes
    // already found.
    if (size < header || size > bytes.size() - at) break;
    boxes.push_back({std::string_view(reinterpret_cast<const char*>(bytes.data() + at + 4), 4),
                     bytes.subspan(at + header, static_cast<std::size_t>(size) - header)});
    at += static_cast<std::size_t>(size);
  }
  return boxes;
}

const Box* findBox(const std::vector<Box>& boxes, std::string_view type) {
  for (const auto& box : boxes) {
    if (box.type == type) return &box;
  }
  return nullptr;
}

// A full box's version, and its content past the version and flags.
struct FullBox {
  int version = 0;
  std::uint32_t flags = 0;
  std::span<const unsigned char> content;
};
std::optional<FullBox> fullBox(std::span<const unsigned char> content) {
  if (content.size() < 4) return std::nullopt;
  // Byte 0 is the version and the low 24 bits of the first word are the flags: bytes 01 00 00 01
  // give version 1, flags 1.
  return FullBox{content[0], read32(content.data(), true) & 0xffffff, content.subspan(4)};
}

std::optional<std::uint32_t> primaryItem(const std::vector<Box>& metaChildren) {
  const Box* pitm = findBox(metaChildren, "pitm");
  const auto box = pitm ? fullBox(pitm->content) : std::nullopt;
  if (!box) return std::nullopt;
  if (box->version == 0 && box->content.size() >= 2) return read16(box->content.data(), true);
  if (box->content.size() >= 4) return read32(box->content.data(), true);
  return std::nullopt;
}

// The 1-based indexes, into the property container, of the item's properties, in their order.
std::vector<std::uint32_t> propertiesOf(std::uint32_t item, const std::vector<Box>& iprpChildren) {
  std::vector<std::uint32_t> indexes;
  for (const auto& box : iprpChildren) {
    if (box.type != "ipma") continue;
    const auto ipma = fullBox(box.content);
    if (!ipma || ipma->content.size() < 4) continue;
    const auto bytes = ipma->content;
    const std::uint32_t entries = read32(bytes.data(), true);
    // Each entry is an item id (16 bits in version 0, else 32), a one-byte count, and that many
    // property indexes. Each index is 1 byte, or 2 when flag bit 0 is set.
    const std::size_t idBytes = ipma->version < 1 ? 2 : 4;
    const std::size_t indexBytes = (ipma->flags & 1) != 0 ? 2 : 1;
    std::size_t at = 4;
    for (std::uint32_t e = 0; e < entries; ++e) {
      if (bytes.size() - at < idBytes + 1) break;
      const std::uint32_t id =
          idBytes == 2 ? read16(bytes.data() + at, true) : read32(bytes.data() + at, true);
      const std::size_t count = bytes[at + idBytes];
      at += idBytes + 1;
      if (bytes.size() - at < count * indexBytes) break;
      for (std::size_t i = 0; i < count; ++i, at += indexBytes) {
        const std::uint32_t index =
            indexBytes == 2 ? read16(bytes.data() + at, true) & 0x7fffu : bytes[at] & 0x7fu;
        if (id == item && index != 0) indexes.push_back(index);
      }
    }
  }
  return indexes;
}

std::optional<ImageHeader> headerFromMeta(std::span<const unsigned char> metaContent) {
  const auto meta = fullBox(metaContent);
  if (!meta) return std::nullopt;
  const auto metaChildren = childBoxes(meta->content);
  const auto item = primaryItem(metaChildren);
  const Box* iprp = findBox(metaChildren, "iprp");
  if (!item || iprp == nullptr) return std::nullopt;
  const auto iprpChildren = childBoxes(iprp->content);
  const Box* ipco = findBox(iprpChildren, "ipco");
  if (ipco == nullptr) return std::nullopt;
  const auto properties = childBoxes(ipco->content);

  std::optional<ImageHeader> header;
  int orientation = 1;
  for (const auto index : propertiesOf(*item, iprpChildren)) {
    // Indexes are 1-based, so an index equal to the property count names the last one; anything
    // larger means a damaged file and yields no header.
    if (index > properties.size()) return std::nullopt;
    const Box& property = properties[index - 1];
    if (property.type == "ispe") {
      const auto ispe = fullBox(property.content);
      if (!ispe || ispe->content.size() < 8) return std::nullopt;
      header = ImageHeader{read32(ispe->content.data(), true),
                           read32(ispe->content.data() + 4, true), 1};
    } else if (property.type == "irot" && !property.content.empty()) {
      // Rotations and mirrors compose in property order. An irot of 1 (orientation 8) followed by
      // an imir of 0 (orientation 2) gives composeOrientations(8, 2), which is 7.
      orientation = composeOrientations(
          orientation, orientationOfAnticlockwiseQuarterTurns(property.content[0] & 3));
    } else if (property.type == "imir" && !property.content.empty()) {
      orientation =
          composeOrientations(orientation, orientationOfMirroring((property.content[0] & 1) == 0));
    }
  }
  // Without an "ispe" among the item's properties the result stays empty, whatever rotation was
  // seen.
  if (header) header->orientation = orientation;
  return header;
}

}  // namespace

bool looksLikeHEIF(std::span<const unsigned char> head) {
  if (head.size() < 16 || std::memcmp(head.data() + 4, "ftyp", 4) != 0) return false;
  // The brand scan stops at the end of the ftyp box, or at the end of the bytes at hand if the box
  // is longer.
  const std::size_t size = std::min<std::size_t>(read32(head.data(), true), head.size());
  if (isImageBrand(head.data() + 8)) return true;
  // Compatible brands start at byte 16, after the major brand and the 4-byte minor version.
  for (std::size_t at = 16; at + 4 <= size; at += 4) {
    if (isImageBrand(head.data() + at)) return true;
  }
  return false;
}

std::optional<ImageHeader> readHEIFHeader(int fd) {
  struct stat info {};
  if (fstat(fd, &info) != 0) return std::nullopt;
  const auto fileSize = static_cast<std::uint64_t>(info.st_size);
  std::uint64_t at = 0;
  // Each pass skips one top-level box by its stated size: an ftyp box of size 24 at offset 0 moves
  // the next read to offset 24.
  for (int boxes = 0; boxes < kMaxTopLevelBoxes && fileSize - at >= 8; ++boxes) {
    std::array<unsigned char, 16> header{};
    if (!readAt(fd, at, std::span(header).first(8))) return std::nullopt;
    std::uint64_t size = read32(header.data(), true);
    std::uint64_t headerBytes = 8;
    if (size == 1) {
      if (!readAt(fd, at, header)) return std::nullopt;
      size = read64(header.data() + 8, true);
      headerBytes = 16;
    } else if (size == 0) {
      size = fileSize - at;
    }
    if (size < headerBytes || size > fileSize - at) return std::nullopt;
    if (std::memcmp(header.data() + 4, "meta", 4) == 0) {
      // Only the metadata box is read into memory, and only when it fits within kMaxHeaderBytes.
      // Its parse result is final, and no later boxes are examined.
      if (size - headerBytes > kMaxHeaderBytes) return std::nullopt;
      std::vector<unsigned char> content(static_cast<std::size_t>(size - headerBytes));
      if (!readAt(fd, at + headerBytes, content)) return std::nullopt;
      return headerFromMeta(content);
    }
    at += size;
  }
  return std::nullopt;
}

}  // namespace uikit::images
