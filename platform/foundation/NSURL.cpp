/*
 * Builds URL objects from absolute paths or URL text through GLib, keeping the absolute text, the
 * scheme and, for file URLs, the decoded path. Both factories answer null on input GLib cannot
 * convert. The path helpers work on the stored decoded path, and appending rebuilds through
 * fileURLWithPath, so it is checked the same way.
 */
#include "platform/foundation/NSURL.h"

#include <glib.h>

namespace {

// Lets unique_ptr release strings that GLib allocated.
struct GFreeDeleter {
  void operator()(void* p) const { g_free(p); }
};
using GString_ = std::unique_ptr<char, GFreeDeleter>;

}  // namespace

NSURL::NSURL(std::string absoluteString, std::string scheme, std::string path)
    : absoluteString_(std::move(absoluteString)), scheme_(std::move(scheme)), path_(std::move(path)) {}

std::shared_ptr<NSURL> NSURL::fileURLWithPath(std::string_view path) {
  // A NUL would cut c_str() short, so the URI would name a shorter path than the caller gave.
  if (path.empty() || path.front() != '/' || path.find('\0') != std::string_view::npos) {
    return nullptr;
  }
  const std::string pathText(path);
  GString_ uri(g_filename_to_uri(pathText.c_str(), nullptr, nullptr));
  if (!uri) return nullptr;
  return std::make_shared<NSURL>(uri.get(), "file", pathText);
}

std::shared_ptr<NSURL> NSURL::URLWithString(std::string_view text) {
  if (text.empty() || text.find('\0') != std::string_view::npos) return nullptr;
  const std::string source(text);
  GUri* uri = g_uri_parse(source.c_str(), G_URI_FLAGS_NONE, nullptr);
  if (uri == nullptr) return nullptr;
  // g_uri_parse has succeeded, so the URI carries a scheme to copy before the unref below.
  std::string scheme = g_uri_get_scheme(uri);
  std::string path;
  if (scheme == "file") {
    // When GLib cannot turn the text into a local filename, the path stays empty and the URL is
    // still made.
    GString_ filename(g_filename_from_uri(source.c_str(), nullptr, nullptr));
    if (filename) path = filename.get();
  }
  g_uri_unref(uri);
  return std::make_shared<NSURL>(source, std::move(scheme), std::move(path));
}

std::string NSURL::lastPathComponent() const {
  // Example: "/a/b//" trims to "/a/b", and the last slash at index 2 leaves "b". The root, with
  // any number of slashes, trims to "/" and answers "/".
  if (!isFileURL() || path_.empty()) return "";
  std::string_view trimmed = path_;
  while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.remove_suffix(1);
  if (trimmed == "/") return "/";
  const auto slash = trimmed.rfind('/');
  return std::string(slash == std::string_view::npos ? trimmed : trimmed.substr(slash + 1));
}

std::shared_ptr<NSURL> NSURL::URLByAppendingPathComponent(std::string_view component) const {
  if (!isFileURL()) return nullptr;
  std::string joined = path_;
  // "/a" and "/a/" both join with "b" to give "/a/b".
  if (joined.empty() || joined.back() != '/') joined.push_back('/');
  joined.append(component);
  return fileURLWithPath(joined);
}
