#include "platform/uikit/UIImage.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/support/ImageFiles.h"
#include "tests/support/ScopedTemporaryDirectory.h"

namespace {

using talvorin::test::ScopedTemporaryDirectory;
using talvorin::test::writePNG;

TEST(UIImageTest, SizeInPointsComesFromTheFile) {
  ScopedTemporaryDirectory tmp;
  struct Case {
    int width;
    int height;
  };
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
  const std::string metadata(metadataBytes, 'm');
  gchar* encoded =
      g_base64_encode(reinterpret_cast<const guchar*>(metadata.data()), metadata.size());
  const gboolean saved =
      gdk_pixbuf_save(pixbuf, path.c_str(), "jpeg", nullptr, "icc-profile", encoded, nullptr);
  g_free(encoded);
  g_object_unref(pixbuf);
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
    const auto startOfScan = bytes.find("\xff\xda");
    ASSERT_NE(startOfScan, std::string::npos);
    ASSERT_GT(startOfScan, metadataBytes);
    std::filesystem::resize_file(path, startOfScan + 16);
    auto image = UIImage::imageWithContentsOfFile(path.string());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->size(), CGSizeMake(1200, 900));
  }
}

TEST(UIImageTest, NoImageForFilesThatAreNotImages) {
  ScopedTemporaryDirectory tmp;
  tmp.writeFile("words.png", "not an image at all\n");
  tmp.writeFile("empty.png", "");
  tmp.writeFile("fake-header.png", std::string("\x89PNG\r\n\x1a\n", 8));
  for (const char* name : {"words.png", "empty.png", "fake-header.png", "missing.png", ""}) {
    SCOPED_TRACE(name);
    const std::string path = *name ? (tmp.path() / name).string() : std::string();
    EXPECT_EQ(UIImage::imageWithContentsOfFile(path), nullptr);
  }
  EXPECT_EQ(UIImage::imageWithContentsOfFile(tmp.path().string()), nullptr);
}

}  // namespace
