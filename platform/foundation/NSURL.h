#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/foundation/NSObject.h"

// A URL. File URLs are made from absolute paths and written as the platform writes them: the
// "file://" scheme and the path with every byte outside the unreserved set percent-encoded
// (a space is "%20", non-ASCII text is UTF-8 percent-encoded).
class NSURL final : public NSObject {
 public:
  // A file URL for an absolute path; none for a relative or empty path.
  static std::shared_ptr<NSURL> fileURLWithPath(std::string_view path);
  // Parses an absolute URL ("scheme:..."); none when the text is not one.
  static std::shared_ptr<NSURL> URLWithString(std::string_view text);

  const std::string& absoluteString() const { return absoluteString_; }
  const std::string& scheme() const { return scheme_; }
  bool isFileURL() const { return scheme_ == "file"; }
  // The decoded path of a file URL; empty for other URLs.
  const std::string& path() const { return path_; }
  // The last component of the path ("" for the root or a non-file URL).
  std::string lastPathComponent() const;
  // A file URL with one more path component; none for a URL that is not a file URL.
  std::shared_ptr<NSURL> URLByAppendingPathComponent(std::string_view component) const;

  NSURL(std::string absoluteString, std::string scheme, std::string path);

 private:
  std::string absoluteString_;
  std::string scheme_;
  std::string path_;
};
