/*
 * Checks that UIImage::imageWithContentsOfFile measures an image file from its header alone,
 * giving its size in points, its scale and its orientation, or no image when the header states no
 * size. Image files are written on the fly into a scoped temporary directory, either by shared
 * helpers or, for HEIF, by the box builders below. A few committed fixtures are also compared
 * against what gdk-pixbuf decodes. Cut-off, sparse, piped and non-image files check that the
 * loader neither needs pixel data nor waits. Each table-driven test names its failing case with
 * SCOPED_TRACE.
 */
#include "platform/uikit/UIImage.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/ImageFiles.h"
#include "tests/support/ScopedTemporaryDirectory.h"

namespace {

using talvorin::test::imageFixture;
using talvorin::test::ScopedTemporaryDirectory;
using talvorin::test::writeBMP;
using talvorin::test::writeJPEG;
using talvorin::test::writePNG;
using talvorin::test::writeTIFF;

namespace fs = std::filesystem;

// --- HEIF headers, written box by box -------------------------------------------------------

std::string u32(std::uint32_t value) {
  // Four bytes, most significant first, as HEIF box fields are stored; each cast keeps only the
  // low eight bits of the shifted value, so u32(300) gives 00 00 01 2C.
  return {static_cast<char>(value >> 24), static_cast<char>(value >> 16),
          static_cast<char>(value >> 8), static_cast<char>(value)};
}
// Two bytes, most significant first, used for item IDs and the item count.
std::string u16(std::uint16_t value) {
  return {static_cast<char>(value >> 8), static_cast<char>(value)};
}
// A plain box is a 32-bit size that counts its own eight header bytes, then the type, then the
// content; box("irot", one byte) is nine bytes long. The size is right only for a four-character
// type, since nothing is padded.
std::string box(const char* type, const std::string& content) {
  return u32(static_cast<std::uint32_t>(8 + content.size())) + type + content;
}
// A full box puts a version byte and three flag bytes, all zero here, ahead of the content, so its
// size is the content plus twelve.
std::string fullBox(const char* type, const std::string& content) {
  return box(type, std::string(4, '\0') + content);
}

// The metadata of a HEIF image of the given stored size whose primary item has, after its size,
// the given transform properties ("irot" or "imir" boxes), associated in the order given. No coded
// image follows: measuring never reads one.
std::string heifHeader(std::uint32_t width, std::uint32_t height,
                       const std::vector<std::string>& transforms) {
  // Property 1 is the stored size, and the transforms take properties 2 onward in the order given;
  // the two mixed HEIC cases show that this order matters.
  std::string properties = fullBox("ispe", u32(width) + u32(height));
  std::string associations = std::string(1, '\x01');  // ispe, index 1
  // With two transforms the associations read 0x01, 0x82, 0x83.
  for (std::size_t i = 0; i < transforms.size(); ++i) {
    properties += transforms[i];
    associations += static_cast<char>(0x80 | (i + 2));  // essential, 1-based index
  }
  // One entry for item 1, then its association count (the size property plus each transform), then
  // the one-byte associations, whose seven index bits hold while fewer than 126 transforms are
  // given.
  const std::string ipma =
      fullBox("ipma", u32(1) + u16(1) + static_cast<char>(transforms.size() + 1) + associations);
  // The handler box has a zero predefined field, the "pict" handler type, twelve reserved zero
  // bytes and an empty null-terminated name. pitm makes item 1 the primary item, which is the item
  // ipma describes.
  const std::string meta =
      fullBox("meta", fullBox("hdlr", u32(0) + "pict" + std::string(13, '\0')) +
                          fullBox("pitm", u16(1)) + box("iprp", box("ipco", properties) + ipma));
  // The file-type box gives major brand heic, minor version zero and compatible brands mif1 and
  // heic, and the metadata box follows it directly.
  return box("ftyp", std::string("heic") + u32(0) + "mif1heic") + meta;
}
// The single angle byte counts quarter turns anticlockwise; in the cases below, 1 leads to
// orientation left, 3 to right and 2 to down.
std::string irot(int anticlockwiseQuarterTurns) {
  return box("irot", std::string(1, static_cast<char>(anticlockwiseQuarterTurns)));
}
// The single axis byte; 0, the vertical axis, gives upMirrored when it stands alone.
std::string imir(int axis) { return box("imir", std::string(1, static_cast<char>(axis))); }

// Creates any missing parent directories and writes the bytes unchanged in binary mode. The stream
// is a temporary, so the file is flushed and closed before the path is returned.
fs::path writeBytes(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

// An XPM of the given size, one character per pixel.
fs::path writeXPM(const fs::path& path, int width, int height) {
  // The first quoted line gives the width, the height, one colour and one character per pixel. The
  // one colour maps character a to a fixed blue, and each of the height rows repeats a width
  // times, so a 30 by 20 image is 20 rows of 30 characters.
  std::string text = "/* XPM */\nstatic char * image[] = {\n\"" + std::to_string(width) + " " +
                     std::to_string(height) + " 1 1\",\n\"a c #3366cc\",\n";
  const std::string row = "\"" + std::string(static_cast<std::size_t>(width), 'a') + "\",\n";
  for (int y = 0; y < height; ++y) text += row;
  return writeBytes(path, text + "};\n");
}

TEST(UIImageTest, EveryFormatReportsItsSizeInPointsScaleAndOrientation) {
  ScopedTemporaryDirectory tmp;
  const fs::path dir = tmp.path();
  using O = UIImageOrientation;
  struct Case {
    const char* name;
    std::function<fs::path()> make;
    CGSize points;
    CGFloat scale = 1;
    UIImageOrientation orientation = O::up;
  };
  // @4x, or an @2x followed by more of the name, leaves the scale at 1. Odd pixel counts give half
  // points rather than being rounded (41 by 31 at @2x is 20.5 by 15.5). EXIF orientations 5 to 8
  // swap width and height, and 9, outside the range, counts as up.
  const Case cases[] = {
      {"PNG", [&] { return writePNG(dir / "a.png", 40, 30); }, {40, 30}},
      {"PNG @2x", [&] { return writePNG(dir / "a@2x.png", 40, 30); }, {20, 15}, 2},
      {"PNG @3x", [&] { return writePNG(dir / "a@3x.png", 60, 30); }, {20, 10}, 3},
      {"PNG @2x, odd pixels",
       [&] { return writePNG(dir / "odd@2x.png", 41, 31); },
       {20.5, 15.5},
       2},
      {"PNG @2x with a device marker",
       [&] { return writePNG(dir / "a@2x~ipad.png", 40, 30); },
       {20, 15},
       2},
      {"PNG @2x not at the end of the name",
       [&] { return writePNG(dir / "a@2x-b.png", 40, 30); },
       {40, 30}},
      {"PNG @4x is no marker", [&] { return writePNG(dir / "a@4x.png", 40, 30); }, {40, 30}},
      {"JPEG without EXIF", [&] { return writeJPEG(dir / "j.jpg", 40, 30); }, {40, 30}},
      {"JPEG orientation 1", [&] { return writeJPEG(dir / "j1.jpg", 40, 30, 1); }, {40, 30}},
      {"JPEG orientation 2",
       [&] { return writeJPEG(dir / "j2.jpg", 40, 30, 2); },
       {40, 30},
       1,
       O::upMirrored},
      {"JPEG orientation 3",
       [&] { return writeJPEG(dir / "j3.jpg", 40, 30, 3); },
       {40, 30},
       1,
       O::down},
      {"JPEG orientation 4",
       [&] { return writeJPEG(dir / "j4.jpg", 40, 30, 4, false); },
       {40, 30},
       1,
       O::downMirrored},
      {"JPEG orientation 5",
       [&] { return writeJPEG(dir / "j5.jpg", 40, 30, 5); },
       {30, 40},
       1,
       O::leftMirrored},
      {"JPEG orientation 6",
       [&] { return writeJPEG(dir / "j6.jpg", 40, 30, 6); },
       {30, 40},
       1,
       O::right},
      {"JPEG orientation 6, little-endian EXIF",
       [&] { return writeJPEG(dir / "j6le.jpg", 40, 30, 6, false); },
       {30, 40},
       1,
       O::right},
      {"JPEG orientation 7",
       [&] { return writeJPEG(dir / "j7.jpg", 40, 30, 7); },
       {30, 40},
       1,
       O::rightMirrored},
      {"JPEG orientation 8",
       [&] { return writeJPEG(dir / "j8.jpg", 40, 30, 8); },
       {30, 40},
       1,
       O::left},
      {"JPEG orientation 9 (no such)",
       [&] { return writeJPEG(dir / "j9.jpg", 40, 30, 9); },
       {40, 30}},
      {"JPEG @2x turned",
       [&] { return writeJPEG(dir / "t@2x.jpg", 40, 30, 6); },
       {15, 20},
       2,
       O::right},
      {"GIF", [] { return imageFixture("tiny.gif"); }, {7, 5}},
      {"BMP", [&] { return writeBMP(dir / "b.bmp", 12, 9); }, {12, 9}},
      {"TIFF", [&] { return writeTIFF(dir / "t.tiff", 50, 20); }, {50, 20}},
      {"TIFF, big-endian, orientation 8",
       [&] { return writeTIFF(dir / "t8.tiff", 50, 20, 8, true); },
       {20, 50},
       1,
       O::left},
      {"TIFF orientation 3",
       [&] { return writeTIFF(dir / "t3.tif", 50, 20, 3); },
       {50, 20},
       1,
       O::down},
      {"WebP", [] { return imageFixture("photo.webp"); }, {33, 17}},
      {"HEIC", [] { return imageFixture("photo.heic"); }, {64, 48}},
      {"HEIC turned a quarter anticlockwise",
       [&] { return writeBytes(dir / "r1.heic", heifHeader(64, 48, {irot(1)})); },
       {48, 64},
       1,
       O::left},
      {"HEIC turned three quarters anticlockwise",
       [&] { return writeBytes(dir / "r3.heic", heifHeader(64, 48, {irot(3)})); },
       {48, 64},
       1,
       O::right},
      {"HEIC turned half round",
       [&] { return writeBytes(dir / "r2.heic", heifHeader(64, 48, {irot(2)})); },
       {64, 48},
       1,
       O::down},
      {"HEIC mirrored about the vertical axis",
       [&] { return writeBytes(dir / "m0.heic", heifHeader(64, 48, {imir(0)})); },
       {64, 48},
       1,
       O::upMirrored},
      {"HEIC turned, then mirrored",
       [&] {
         // The same two transforms in the reverse order of the next case, giving rightMirrored
         // here and leftMirrored there.
         return writeBytes(dir / "rm.heic", heifHeader(64, 48, {irot(1), imir(0)}));
       },
       {48, 64},
       1,
       O::rightMirrored},
      {"HEIC mirrored, then turned",
       [&] {
         return writeBytes(dir / "mr.heic", heifHeader(64, 48, {imir(0), irot(1)}));
       },
       {48, 64},
       1,
       O::leftMirrored},
      {"HEIC @2x",
       [&] { return writeBytes(dir / "h@2x.heic", heifHeader(64, 48, {})); },
       {32, 24},
       2},
      {"PNG cut after its header",
       [&] {
         // A 900 by 700 image cut to 64 bytes keeps only the signature and the header chunk, yet
         // its size is still reported.
         const auto path = writePNG(dir / "cut.png", 900, 700);
         fs::resize_file(path, 64);
         return path;
       },
       {900, 700}},
      {"small XPM", [&] { return writeXPM(dir / "small.xpm", 30, 20); }, {30, 20}},
  };
  // Each file is made inside the trace, just before it is measured, so a failure in a helper is
  // reported under the case's name.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path path = c.make();
    const auto image = UIImage::imageWithContentsOfFile(path.string());
    // ASSERT stops the whole test at the first case that gives no image, so later cases go
    // unchecked until it passes.
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->size(), c.points);
    EXPECT_EQ(image->scale(), c.scale);
    EXPECT_EQ(image->imageOrientation(), c.orientation);
  }
}

// The committed HEIC and WebP files are real images: the system's loaders decode them, at the size
// their headers state.
TEST(UIImageTest, TheHEICAndWebPFixturesDecodeAtTheSizeTheirHeadersState) {
  for (const char* name : {"photo.heic", "photo.webp"}) {
    SCOPED_TRACE(name);
    GError* error = nullptr;
    // gdk-pixbuf decodes the whole image and serves as the reference; if it fails, its error
    // message is streamed into the assertion.
    GdkPixbuf* pixbuf = gdk_pixbuf_new_from_file(imageFixture(name).c_str(), &error);
    ASSERT_NE(pixbuf, nullptr) << (error != nullptr ? error->message : "");
    const auto image = UIImage::imageWithContentsOfFile(imageFixture(name).string());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->size(),
              CGSizeMake(gdk_pixbuf_get_width(pixbuf), gdk_pixbuf_get_height(pixbuf)));
    // The pixbuf is owned here and released on each pass.
    g_object_unref(pixbuf);
  }
}

// Every case gives a file whose header has no size, or ends before it, and each one must give null
// rather than a guessed size.
TEST(UIImageTest, FilesThatStateNoSizeWithinTheirHeaderGiveNoImage) {
  ScopedTemporaryDirectory tmp;
  const fs::path dir = tmp.path();
  struct Case {
    const char* name;
    std::function<fs::path()> make;
  };
  // The makers run inside the loop. The fixture case returns an empty path as a sentinel, and the
  // TIFF case's bytes are given with an explicit length because they contain a null byte.
  const Case cases[] = {
      {"text named .png", [&] { return writeBytes(dir / "notes.png", "just words\n"); }},
      {"JPEG cut before its size",
       [&] {
         const auto path = writeJPEG(dir / "cut.jpg", 40, 30, 6);
         // Forty bytes keep the first markers but end before the size, even with the orientation
         // block written ahead of it.
         fs::resize_file(path, 40);
         return path;
       }},
      {"TIFF cut inside its directory",
       [&] {
         const auto path = writeTIFF(dir / "cut.tiff", 50, 20);
         // Twenty bytes cut into the first directory, so its width and height entries are lost.
         fs::resize_file(path, 20);
         return path;
       }},
      {"TIFF whose directory lies past its end",
       [&] { return writeBytes(dir / "far.tiff", std::string("II*\0\xff\xff\xff\x7f", 8)); }},
      {"HEIC cut inside its metadata",
       [&] {
         const std::string bytes = heifHeader(64, 48, {irot(1)});
         // The last ten bytes fall within the association box, so that box and each box enclosing
         // it claim more bytes than the file holds.
         return writeBytes(dir / "cut.heic", bytes.substr(0, bytes.size() - 10));
       }},
      {"HEIC cut after its file type",
       [] {
         return fs::path();  // replaced below: the real fixture, cut
       }},
      // An XPM's size comes only from a loader that reads the whole file: one larger than the
      // header limit is not read, so it cannot cost a full decode.
      {"XPM larger than the header limit", [&] { return writeXPM(dir / "huge.xpm", 1500, 1000); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::path path = c.make();
    // An empty path is the sentinel from the fixture case: the real HEIC is copied and cut to
    // forty bytes, which the case's name places after the file type.
    if (path.empty()) {
      path = dir / "cut-fixture.heic";
      fs::copy_file(imageFixture("photo.heic"), path);
      fs::resize_file(path, 40);
    }
    EXPECT_EQ(UIImage::imageWithContentsOfFile(path.string()), nullptr);
  }
}

// Orientation 6 gives right, and because the image is square, swapping width and height leaves the
// expected size as written.
TEST(UIImageTest, AHugeSparseTIFFIsMeasuredFromItsHeader) {
  ScopedTemporaryDirectory tmp;
  const auto path =
      writeTIFF(tmp.path() / "huge.tiff", 16384, 16384, 6, false, std::uint64_t{1} << 30);
  const auto image = UIImage::imageWithContentsOfFile(path.string());
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->size(), CGSizeMake(16384, 16384));
  EXPECT_EQ(image->imageOrientation(), UIImageOrientation::right);
}

TEST(UIImageTest, APipeNamedLikeAnImageGivesNoImageAndDoesNotWait) {
  ScopedTemporaryDirectory tmp;
  const auto path = tmp.path() / "pipe.png";
  // Opening a FIFO for reading blocks until a writer appears, so this test would hang if the
  // loader waited on it.
  ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
  EXPECT_EQ(UIImage::imageWithContentsOfFile(path.string()), nullptr);
}

TEST(UIImageTest, SizeInPointsComesFromTheFile) {
  ScopedTemporaryDirectory tmp;
  struct Case {
    int width;
    int height;
  };
  // Covers the single pixel and both 4 by 3 and 3 by 4, so swapped width and height would be
  // caught.
  const Case cases[] = {{1, 1}, {4, 3}, {3, 4}, {640, 480}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    const auto path = writePNG(tmp.path() / "image.png", c.width, c.height);
    auto image = UIImage::imageWithContentsOfFile(path.string());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->size(), CGSizeMake(c.width, c.height));
  }
}

TEST(UIImageTest, ReadsOnlyTheHeaderSoACutOffImageStillHasItsSize) {
  ScopedTemporaryDirectory tmp;
  const auto path = writePNG(tmp.path() / "big.png", 900, 700);
  std::filesystem::resize_file(path, 64);  // signature and header chunk, no pixel data
  auto image = UIImage::imageWithContentsOfFile(path.string());
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->size(), CGSizeMake(900, 700));
}

// A JPEG with `metadataBytes` of metadata ahead of its header, as a camera puts its EXIF block and
// thumbnail there (carried here as an ICC profile, the metadata the library writes).
std::filesystem::path writeJPEGWithMetadata(const std::filesystem::path& path, int width,
                                            int height, std::size_t metadataBytes) {
  GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, width, height);
  gdk_pixbuf_fill(pixbuf, 0x3366ccff);
  // Filled with 'm' so that no 0xFF byte appears in the metadata and the search for the
  // start-of-scan marker below cannot match inside it.
  const std::string metadata(metadataBytes, 'm');
  // gdk-pixbuf's icc-profile save option takes the profile base64-encoded.
  gchar* encoded =
      g_base64_encode(reinterpret_cast<const guchar*>(metadata.data()), metadata.size());
  const gboolean saved =
      gdk_pixbuf_save(pixbuf, path.c_str(), "jpeg", nullptr, "icc-profile", encoded, nullptr);
  g_free(encoded);
  g_object_unref(pixbuf);
  // EXPECT rather than ASSERT because this helper returns a value; a failed save is reported here,
  // and the caller's checks then fail as well.
  EXPECT_TRUE(saved);
  return path;
}

TEST(UIImageTest, AJPEGsSizeIsFoundBehindACamerasWorthOfMetadataWithoutItsPixels) {
  ScopedTemporaryDirectory tmp;
  // At most one metadata segment (64 KB): the library's writer reads past the end of a longer
  // profile.
  for (const std::size_t metadataBytes :
       {std::size_t{1024}, std::size_t{16 * 1024}, std::size_t{60 * 1024}}) {
    SCOPED_TRACE(metadataBytes);
    const auto path = writeJPEGWithMetadata(tmp.path() / "photo.jpg", 1200, 900, metadataBytes);
    // Cut just after the start of the scan: every marker up to the pixels, and no pixels.
    std::string bytes;
    {
      std::ifstream in(path, std::ios::binary);
      bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // The first 0xFF 0xDA is the start-of-scan marker, and the assertion after it confirms that it
    // lies beyond all the metadata.
    const auto startOfScan = bytes.find("\xff\xda");
    ASSERT_NE(startOfScan, std::string::npos);
    ASSERT_GT(startOfScan, metadataBytes);
    // Sixteen bytes past the marker keep the start of the scan but none of the compressed pixels,
    // so the size can only have come from the frame header.
    std::filesystem::resize_file(path, startOfScan + 16);
    auto image = UIImage::imageWithContentsOfFile(path.string());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->size(), CGSizeMake(1200, 900));
  }
}

TEST(UIImageTest, NoImageForFilesThatAreNotImages) {
  ScopedTemporaryDirectory tmp;
  // An empty file and a bare eight-byte PNG signature carry no header chunk, so both must give
  // null.
  tmp.writeFile("words.png", "not an image at all\n");
  tmp.writeFile("empty.png", "");
  tmp.writeFile("fake-header.png", std::string("\x89PNG\r\n\x1a\n", 8));
  // Also covers a name that does not exist and the empty path, which is kept empty rather than
  // joined to the directory. The directory itself is checked after the loop.
  for (const char* name : {"words.png", "empty.png", "fake-header.png", "missing.png", ""}) {
    SCOPED_TRACE(name);
    const std::string path = *name ? (tmp.path() / name).string() : std::string();
    EXPECT_EQ(UIImage::imageWithContentsOfFile(path), nullptr);
  }
  EXPECT_EQ(UIImage::imageWithContentsOfFile(tmp.path().string()), nullptr);
}

}  // namespace
