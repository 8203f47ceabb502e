/*
 * Checks file URLs built from paths, appending a path component, and parsing URL text. A file URL
 * percent-encodes the path byte by byte, while path and lastPathComponent give the text back
 * decoded.
 */
#include "platform/foundation/NSURL.h"

#include <gtest/gtest.h>

namespace {

// Each non-ASCII character is encoded per UTF-8 byte, so ü becomes %C3%BC. #, ? and % are encoded
// because unencoded they would start a fragment, a query or an escape.
TEST(NSURLTest, FileURLsArePercentEncodedAsThePlatformWritesThem) {
  struct Case {
    const char* path;
    const char* absolute;
    const char* last;
  };
  const Case cases[] = {
      {"/tmp/a.png", "file:///tmp/a.png", "a.png"},
      {"/tmp/my photo.png", "file:///tmp/my%20photo.png", "my photo.png"},
      {"/tmp/Grüße.jpg", "file:///tmp/Gr%C3%BC%C3%9Fe.jpg", "Grüße.jpg"},
      {"/tmp/a#b?c.png", "file:///tmp/a%23b%3Fc.png", "a#b?c.png"},
      {"/tmp/100%.png", "file:///tmp/100%25.png", "100%.png"},
      {"/tmp/line\nbreak", "file:///tmp/line%0Abreak", "line\nbreak"},
      {"/tmp/dir/", "file:///tmp/dir/", "dir"},
      {"/", "file:///", "/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    auto url = NSURL::fileURLWithPath(c.path);
    ASSERT_NE(url, nullptr);
    EXPECT_EQ(url->absoluteString(), c.absolute);
    EXPECT_EQ(url->path(), c.path);
    // A trailing slash stays in both the URL and the path, but lastPathComponent drops it; for the
    // root it answers "/".
    EXPECT_EQ(url->lastPathComponent(), c.last);
    EXPECT_TRUE(url->isFileURL());
  }
}

// Only absolute paths make file URLs.
TEST(NSURLTest, RelativeOrEmptyPathsMakeNoFileURL) {
  EXPECT_EQ(NSURL::fileURLWithPath(""), nullptr);
  EXPECT_EQ(NSURL::fileURLWithPath("relative/a.png"), nullptr);
}

TEST(NSURLTest, AppendingAComponentEncodesIt) {
  auto dir = NSURL::fileURLWithPath("/tmp/drops");
  auto file = dir->URLByAppendingPathComponent("a b.png");
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->absoluteString(), "file:///tmp/drops/a%20b.png");
  EXPECT_EQ(file->path(), "/tmp/drops/a b.png");
}

TEST(NSURLTest, ParsesAbsoluteURLsAndRefusesOtherText) {
  struct Case {
    const char* text;
    const char* scheme;  // nullptr: not a URL
  };
  const Case cases[] = {
      {"talvorin://open/item?id=3", "talvorin"},
      {"https://example.com/a%20b", "https"},
      {"file:///tmp/a%20b.png", "file"},
      {"not a url", nullptr},
      {"", nullptr},
      {"://missing-scheme", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto url = NSURL::URLWithString(c.text);
    if (c.scheme == nullptr) {
      EXPECT_EQ(url, nullptr);
      continue;
    }
    ASSERT_NE(url, nullptr);
    EXPECT_EQ(url->scheme(), c.scheme);
    // The text comes back exactly as given, escapes included.
    EXPECT_EQ(url->absoluteString(), c.text);
  }
  // path, unlike absoluteString, decodes the escapes.
  EXPECT_EQ(NSURL::URLWithString("file:///tmp/a%20b.png")->path(), "/tmp/a b.png");
}

}  // namespace
