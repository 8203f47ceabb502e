/*
 * Maps MIME types, file name extensions and file contents to uniform type identifiers, and answers
 * whether one identifier conforms to another. Every lookup ends in typeWithMIMEType. An extension
 * goes through GIO's guess from a name, and a file's content through GIO's guess from its bytes;
 * both give a MIME type that the MIME table, or its top-level kind, turns into an identifier.
 * Conformance is a recursive walk up the fixed parent table, and every non-empty identifier
 * conforms to "public.item". A type holds only its identifier, so two objects with the same
 * identifier behave alike.
 */
#include "platform/foundation/UTType.h"

#include <fcntl.h>
#include <gio/gio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <string>

namespace {

// One row of the conformance table: an identifier and up to two direct parents. A row with fewer
// parents leaves the rest as empty views, which the walk skips.
struct Conformance {
  std::string_view identifier;
  std::array<std::string_view, 2> parents;  // empty entries stand for none
};

// Each type with the types it conforms to directly; the root "public.item" conforms to nothing.
constexpr Conformance kConformances[] = {
    {"public.content", {}},
    {"public.data", {"public.item"}},
    {"public.directory", {"public.item"}},
    {"public.folder", {"public.directory"}},
    {"public.image", {"public.data", "public.content"}},
    {"public.png", {"public.image"}},
    {"public.jpeg", {"public.image"}},
    {"public.tiff", {"public.image"}},
    {"public.heif", {"public.image"}},
    {"public.heic", {"public.heif"}},
    {"public.avif", {"public.image"}},
    {"public.svg-image", {"public.image"}},
    {"com.compuserve.gif", {"public.image"}},
    {"com.microsoft.bmp", {"public.image"}},
    {"com.microsoft.ico", {"public.image"}},
    {"org.webmproject.webp", {"public.image"}},
    {"public.text", {"public.data", "public.content"}},
    {"public.plain-text", {"public.text"}},
    {"public.utf8-plain-text", {"public.plain-text"}},
    {"public.html", {"public.text"}},
    {"public.json", {"public.text"}},
    {"public.url", {"public.data"}},
    {"public.file-url", {"public.url"}},
    {"com.adobe.pdf", {"public.data", "public.content"}},
    {"public.audiovisual-content", {"public.data", "public.content"}},
    {"public.audio", {"public.audiovisual-content"}},
    {"public.movie", {"public.audiovisual-content"}},
};

struct MIMEMapping {
  std::string_view mimeType;
  std::string_view identifier;
};

// Exact MIME types with their identifiers, matched exactly and case-sensitively. Several MIME
// types may share one identifier, as both bitmap spellings do.
constexpr MIMEMapping kMIMETypes[] = {
    {"image/png", "public.png"},
    {"image/jpeg", "public.jpeg"},
    {"image/tiff", "public.tiff"},
    {"image/heic", "public.heic"},
    {"image/heif", "public.heif"},
    {"image/avif", "public.avif"},
    {"image/svg+xml", "public.svg-image"},
    {"image/gif", "com.compuserve.gif"},
    {"image/bmp", "com.microsoft.bmp"},
    {"image/x-bmp", "com.microsoft.bmp"},
    {"image/vnd.microsoft.icon", "com.microsoft.ico"},
    {"image/x-icon", "com.microsoft.ico"},
    {"image/webp", "org.webmproject.webp"},
    {"text/plain", "public.utf8-plain-text"},
    {"text/html", "public.html"},
    {"application/json", "public.json"},
    {"application/pdf", "com.adobe.pdf"},
    {"inode/directory", "public.folder"},
};

// Extensions whose type is narrower than the MIME type the database gives them.
struct ExtensionMapping {
  std::string_view extension;  // lower case
  std::string_view identifier;
};

// Looked up with the lower-cased extension before GIO is asked, so "HEIC" and "heic" both give
// "public.heic".
constexpr ExtensionMapping kExtensions[] = {
    {"heic", "public.heic"},
};

// Linear scan of the conformance table; null for an identifier it does not list.
const Conformance* find(std::string_view identifier) {
  for (const auto& row : kConformances) {
    if (row.identifier == identifier) return &row;
  }
  return nullptr;
}

// The table is a shallow tree, so a plain walk up it is quick enough.
bool conformsWithin(std::string_view identifier, std::string_view target, int depth) {
  // The order matters: identity first, then the root, which any non-empty identifier reaches even
  // when the table does not list it, and only then the parents. Example: "public.heic" to
  // "public.data" goes heic, heif, image, then data matches.
  if (identifier == target) return true;
  if (target == "public.item" && !identifier.empty()) return true;
  const Conformance* row = find(identifier);
  // An unknown identifier has no parents to follow; the depth limit of 16 bounds the recursion.
  if (row == nullptr || depth > 16) return false;
  for (auto parent : row->parents) {
    if (!parent.empty() && conformsWithin(parent, target, depth + 1)) return true;
  }
  return false;
}

// Lets unique_ptr release strings that GLib allocates, such as those from g_ascii_strdown and
// g_content_type_guess.
struct GFreeDeleter {
  void operator()(void* p) const { g_free(p); }
};
using GText = std::unique_ptr<char, GFreeDeleter>;

}  // namespace

std::shared_ptr<UTType> UTType::typeWithIdentifier(std::string_view identifier) {
  // Any non-empty identifier gives a type, whether the table lists it or not; each call makes a
  // new object.
  if (identifier.empty()) return nullptr;
  return std::make_shared<UTType>(std::string(identifier));
}

std::shared_ptr<UTType> UTType::typeWithMIMEType(std::string_view mimeType) {
  for (const auto& row : kMIMETypes) {
    if (row.mimeType == mimeType) return typeWithIdentifier(row.identifier);
  }
  // Without a "/", find gives npos and the whole string is the kind. Example: "image/x-foo"
  // matches no row and its kind "image" gives "public.image"; "application/zip" falls through to
  // "public.data".
  const auto kind = mimeType.substr(0, mimeType.find('/'));
  if (kind == "image") return typeWithIdentifier("public.image");
  if (kind == "text") return typeWithIdentifier("public.text");
  if (kind == "audio") return typeWithIdentifier("public.audio");
  if (kind == "video") return typeWithIdentifier("public.movie");
  return typeWithIdentifier("public.data");
}

std::shared_ptr<UTType> UTType::typeWithFilenameExtension(std::string_view extension) {
  if (extension.empty()) return nullptr;
  // The lowered copy serves only the extension table; GIO below gets the extension as given.
  GText lowered(g_ascii_strdown(extension.data(), static_cast<gssize>(extension.size())));
  for (const auto& row : kExtensions) {
    if (row.extension == lowered.get()) return typeWithIdentifier(row.identifier);
  }
  // A made-up file name lets GIO guess from the name alone, with no data to look at.
  const std::string name = "file." + std::string(extension);
  gboolean uncertain = FALSE;
  GText contentType(g_content_type_guess(name.c_str(), nullptr, 0, &uncertain));
  // An uncertain guess counts as none, so the fallback MIME type gives "public.data".
  GText mimeType(contentType && !uncertain ? g_content_type_get_mime_type(contentType.get())
                                           : nullptr);
  return typeWithMIMEType(mimeType ? mimeType.get() : "application/octet-stream");
}

std::shared_ptr<UTType> UTType::typeOfFileAtPath(std::string_view path) {
  // With no "/", rfind gives npos, and npos + 1 wraps to 0, which keeps the whole path. Example:
  // ".bashrc" (dot at 0) and "notes." (dot last) have no extension and are judged by content;
  // "a/b.PNG" gives "PNG".
  const std::string_view name = path.substr(path.rfind('/') + 1);
  // A leading dot starts a hidden name, not an extension.
  const auto dot = name.rfind('.');
  if (dot != std::string_view::npos && dot > 0 && dot + 1 < name.size()) {
    return typeWithFilenameExtension(name.substr(dot + 1));
  }
  return typeOfContentAtPath(path);
}

std::shared_ptr<UTType> UTType::typeOfContentAtPath(std::string_view path) {
  const std::string pathText(path);
  // O_NONBLOCK keeps the open of a FIFO from waiting for a writer.
  const int fd = open(pathText.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return nullptr;
  struct stat info {};
  if (fstat(fd, &info) != 0) {
    close(fd);
    return nullptr;
  }
  if (S_ISDIR(info.st_mode)) {
    close(fd);
    return typeWithIdentifier("public.folder");
  }
  // The first few kilobytes are enough for every signature that the MIME database knows.
  std::array<unsigned char, 4096> head{};
  // Only regular files are read; a device, FIFO or socket is guessed from zero bytes. A failed
  // read gives no type, while zero bytes still get a guess.
  const ssize_t length = S_ISREG(info.st_mode) ? read(fd, head.data(), head.size()) : 0;
  close(fd);
  if (length < 0) return nullptr;
  GText contentType(
      g_content_type_guess(nullptr, head.data(), static_cast<gsize>(length), nullptr));
  GText mimeType(contentType ? g_content_type_get_mime_type(contentType.get()) : nullptr);
  return typeWithMIMEType(mimeType ? mimeType.get() : "application/octet-stream");
}

bool UTType::conformsToType(const UTType& other) const {
  return conforms(identifier_, other.identifier_);
}

// Static, so identifiers can be compared without making types; the walk starts at depth 0.
bool UTType::conforms(std::string_view identifier, std::string_view toIdentifier) {
  return conformsWithin(identifier, toIdentifier, 0);
}
