#include "platform/uikit/UIImage.h"

#include <gtest/gtest.h>

#include <filesystem>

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
