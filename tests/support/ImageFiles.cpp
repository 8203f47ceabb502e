/*
 * Builds real image files for tests. PNG, BMP and JPEG pixels come from gdk-pixbuf as one solid
 * colour. A JPEG orientation is added afterwards by splicing an EXIF segment into the bytes
 * gdk-pixbuf wrote. A TIFF is assembled byte by byte: tiffStructure lays out the header and a
 * single directory, then the pixel strip is either appended or left as a hole by growing the file
 * with resize_file.
 */
#include "tests/support/ImageFiles.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace talvorin::test {

namespace {

// Creates missing parent directories first. Every failure throws std::runtime_error, carrying the
// GError text when there is one. The pixbuf is unreferenced before the check, so a failed save
// leaks nothing.
void savePixbuf(const std::filesystem::path& path, int width, int height, const char* format) {
  std::filesystem::create_directories(path.parent_path());
  GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, width, height);
  if (pixbuf == nullptr) throw std::runtime_error("cannot make an image");
  gdk_pixbuf_fill(pixbuf, 0x3366ccff);
  GError* error = nullptr;
  // The option list after the error pointer is empty and is closed by nullptr.
  const gboolean saved = gdk_pixbuf_save(pixbuf, path.c_str(), format, &error, nullptr);
  g_object_unref(pixbuf);
  if (!saved) {
    const std::string message = error != nullptr ? error->message : "unknown";
    g_clear_error(&error);
    throw std::runtime_error("cannot write " + path.string() + ": " + message);
  }
}

// Appends an unsigned integer of `bytes` bytes in the byte order asked for.
void put(std::string& out, std::uint64_t value, int bytes, bool bigEndian) {
  for (int i = 0; i < bytes; ++i) {
    // Shift example for value 0x1234 over 2 bytes: big-endian uses shifts 8 then 0 and gives 0x12,
    // 0x34; little-endian uses shifts 0 then 8 and gives 0x34, 0x12.
    const int shift = 8 * (bigEndian ? bytes - 1 - i : i);
    out.push_back(static_cast<char>((value >> shift) & 0xff));
  }
}

// One directory entry whose count is always 1, so its value always fits inline in the 4-byte value
// field.
struct Entry {
  std::uint16_t tag;
  std::uint16_t type;  // 3 short, 4 long
  std::uint32_t value;
};

// A TIFF header with one directory right after it, its values inline.
std::string tiffStructure(const std::vector<Entry>& entries, bool bigEndian) {
  // The byte-order mark followed by the magic number, each written in the requested order.
  std::string out = bigEndian ? std::string("MM\0*", 4) : std::string("II*\0", 4);
  // The directory begins at offset 8, just past the 8-byte header.
  put(out, 8, 4, bigEndian);
  put(out, entries.size(), 2, bigEndian);
  for (const Entry& entry : entries) {
    put(out, entry.tag, 2, bigEndian);
    put(out, entry.type, 2, bigEndian);
    put(out, 1, 4, bigEndian);
    // A short fills the first 2 bytes of the value field and is padded with zeros. The output size
    // is 8 + 2 + 12·n + 4; for 10 entries that is 134 bytes.
    if (entry.type == 3) {
      put(out, entry.value, 2, bigEndian);
      put(out, 0, 2, bigEndian);
    } else {
      put(out, entry.value, 4, bigEndian);
    }
  }
  put(out, 0, 4, bigEndian);  // no next directory
  return out;
}

std::string readAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeAll(const std::filesystem::path& path, const std::string& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
  if (!out.flush()) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace

std::filesystem::path writePNG(const std::filesystem::path& path, int width, int height) {
  savePixbuf(path, width, height, "png");
  return path;
}

std::filesystem::path writeBMP(const std::filesystem::path& path, int width, int height) {
  savePixbuf(path, width, height, "bmp");
  return path;
}

std::filesystem::path writeJPEG(const std::filesystem::path& path, int width, int height,
                                std::optional<int> orientation, bool bigEndianEXIF) {
  savePixbuf(path, width, height, "jpeg");
  if (!orientation) return path;
  // An APP1 segment "Exif\0\0" + a TIFF structure, right after the start-of-image marker.
  const std::string exif =
      std::string("Exif\0\0", 6) +
      tiffStructure({{274, 3, static_cast<std::uint32_t>(*orientation)}}, bigEndianEXIF);
  std::string segment("\xFF\xE1", 2);
  // JPEG segment lengths are big-endian whatever the EXIF order. The length counts itself but not
  // the marker: a one-entry EXIF block is 6 + 26 = 32 bytes, so the field holds 34.
  put(segment, exif.size() + 2, 2, true);
  segment += exif;
  // Reads back the file gdk-pixbuf just wrote, so the segment can be spliced in.
  std::string bytes = readAll(path);
  bytes.insert(2, segment);
  writeAll(path, bytes);
  return path;
}

std::filesystem::path writeTIFF(const std::filesystem::path& path, std::uint32_t width,
                                std::uint32_t height, std::optional<int> orientation,
                                bool bigEndian, std::uint64_t fileBytes) {
  std::vector<Entry> entries = {
      {256, 4, width},
      {257, 4, height},
      {258, 3, 8},
      {259, 3, 1},
      {262, 3, 1},
      {273, 4, 0},  // strip offset, set below
      {274, 3, static_cast<std::uint32_t>(orientation.value_or(1))},
      {277, 3, 1},
      {278, 4, height},
      {279, 4, width * height},
  };
  // Index 6 is the orientation entry (274). The list order must stay as written for this erase to
  // hit it.
  if (!orientation) entries.erase(entries.begin() + 6);
  // The strip begins right after the directory. Entry values don't change the structure size, so
  // measuring while the offset is still 0 gives the final value: 134 with orientation, 122
  // without.
  for (auto& entry : entries) {
    if (entry.tag == 273)
      entry.value = static_cast<std::uint32_t>(tiffStructure(entries, bigEndian).size());
  }
  std::string bytes = tiffStructure(entries, bigEndian);
  // Computed in 64 bits so that width·height cannot wrap.
  const std::uint64_t imageEnd = bytes.size() + std::uint64_t{width} * height;
  // The default fileBytes of 0 takes this branch. Example: 2×3 with no orientation gives imageEnd
  // 128, so 6 pixel bytes are appended. A larger fileBytes writes only the header and zero-extends
  // the file to that size.
  if (fileBytes <= imageEnd) {
    bytes.append(static_cast<std::size_t>(std::uint64_t{width} * height), '\x80');
    writeAll(path, bytes);
  } else {
    writeAll(path, bytes);
    std::filesystem::resize_file(path, fileBytes);
  }
  return path;
}

// Joins "images" and the name onto the fixtures directory that the build defines as a macro.
std::filesystem::path imageFixture(const char* name) {
  return std::filesystem::path(TALVORIN_TEST_FIXTURES_DIR) / "images" / name;
}

}  // namespace talvorin::test
