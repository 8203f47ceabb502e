/*
 * Tests the uniform type table: conformance between identifiers, MIME types mapped to identifiers,
 * and a file's type found from its name, or from its content when the name has no extension.
 */
#include "platform/foundation/UTType.h"

#include <gtest/gtest.h>

#include "tests/support/ImageFiles.h"
#include "tests/support/ScopedTemporaryDirectory.h"

namespace {

using talvorin::test::ScopedTemporaryDirectory;

TEST(UTTypeTest, ConformanceFollowsTheTypeTable) {
  struct Case {
    const char* type;
    const char* to;
    bool conforms;
  };
  // Conformance is reflexive, even for an identifier the table does not know, and reaches up
  // through public.data, public.content and public.item; an empty identifier conforms to nothing.
  const Case cases[] = {
      {"public.png", "public.image", true},
      {"public.jpeg", "public.image", true},
      {"com.compuserve.gif", "public.image", true},
      {"public.png", "public.data", true},
      {"public.png", "public.item", true},
      {"public.png", "public.content", true},
      {"public.image", "public.image", true},
      {"public.image", "public.png", false},
      {"public.png", "public.jpeg", false},
      {"public.utf8-plain-text", "public.text", true},
      {"public.utf8-plain-text", "public.image", false},
      {"public.data", "public.image", false},
      {"com.example.unknown", "com.example.unknown", true},
      {"com.example.unknown", "public.image", false},
      {"", "public.item", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.type) + " -> " + c.to);
    EXPECT_EQ(UTType::conforms(c.type, c.to), c.conforms);
  }
  EXPECT_TRUE(UTType::typeWithIdentifier("public.png")
                  ->conformsToType(*UTType::typeWithIdentifier("public.image")));
  EXPECT_EQ(UTType::typeWithIdentifier(""), nullptr);
}

TEST(UTTypeTest, MIMETypesMapToTheirTypeOrTheGeneralTypeOfTheirKind) {
  struct Case {
    const char* mime;
    const char* identifier;
  };
  // An unknown subtype falls back to the general type of its top-level kind: "image/x-unheard-of"
  // gives public.image and "text/x-csv" gives public.text.
  const Case cases[] = {
      {"image/png", "public.png"},
      {"image/jpeg", "public.jpeg"},
      {"image/gif", "com.compuserve.gif"},
      {"image/x-unheard-of", "public.image"},
      {"text/plain", "public.utf8-plain-text"},
      {"text/x-csv", "public.text"},
      {"application/octet-stream", "public.data"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mime);
    EXPECT_EQ(UTType::typeWithMIMEType(c.mime)->identifier(), c.identifier);
  }
}

TEST(UTTypeTest, AFilesTypeComesFromItsNameAndFromItsContentOnlyWithoutAnExtension) {
  ScopedTemporaryDirectory tmp;
  // The same 4 by 3 PNG under three names checks that an extension, when present, wins over the
  // content.
  talvorin::test::writePNG(tmp.path() / "real.png", 4, 3);
  talvorin::test::writePNG(tmp.path() / "picture.txt", 4, 3);
  talvorin::test::writePNG(tmp.path() / "no-extension", 4, 3);
  talvorin::test::writePNG(tmp.path() / ".hidden", 4, 3);
  tmp.writeFile("notes.png", "just some words, not an image\n");
  tmp.writeFile("words", "plain words\n");
  std::filesystem::create_directory(tmp.path() / "folder");
  struct Case {
    const char* name;
    const char* identifier;
  };
  // Upper-case extensions still match, an "@2x" in the name does not matter, a known image
  // extension without a type of its own gives public.image, and an unknown extension gives
  // public.data.
  const Case cases[] = {
      {"real.png", "public.png"},
      {"notes.png", "public.png"},                // text named as a PNG is offered as a PNG
      {"picture.txt", "public.utf8-plain-text"},  // a PNG named as text is text
      {"PHOTO.JPG", "public.jpeg"},               // need not exist: only the name is read
      {"photo@2x.png", "public.png"},
      {"IMG_0001.HEIC", "public.heic"},
      {"image.heif", "public.heif"},
      {"image.webp", "org.webmproject.webp"},
      {"image.tif", "public.tiff"},
      {"image.gif", "com.compuserve.gif"},
      {"image.bmp", "com.microsoft.bmp"},
      {"image.xpm", "public.image"},
      {"data.unheard-of", "public.data"},
      {"no-extension", "public.png"},  // no extension: the content decides
      {".hidden", "public.png"},       // a leading dot starts no extension
      {"words", "public.utf8-plain-text"},
      {"folder", "public.folder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto type = UTType::typeOfFileAtPath((tmp.path() / c.name).string());
    // ASSERT, so a null type stops the case before identifier() is called on it.
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type->identifier(), c.identifier);
  }
  EXPECT_TRUE(UTType::conforms("public.heic", "public.image"));
  // A missing file without an extension has no type, unlike PHOTO.JPG above, which needs only its
  // name.
  EXPECT_EQ(UTType::typeOfFileAtPath((tmp.path() / "missing").string()), nullptr);
  EXPECT_EQ(UTType::typeWithFilenameExtension(""), nullptr);
}

}  // namespace
