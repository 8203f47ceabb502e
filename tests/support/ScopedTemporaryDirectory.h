#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace talvorin::test {

// A fresh directory of the test's own, removed with everything in it when the object goes. With
// `asTMPDIR`, $TMPDIR points at it meanwhile, so that the application's temporary directory lies
// inside it and tests running side by side never share files. Make it before any thread that
// reads the environment starts.
class ScopedTemporaryDirectory {
 public:
  explicit ScopedTemporaryDirectory(bool asTMPDIR = false);
  ~ScopedTemporaryDirectory();
  ScopedTemporaryDirectory(const ScopedTemporaryDirectory&) = delete;
  ScopedTemporaryDirectory& operator=(const ScopedTemporaryDirectory&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // Writes the text to a file in the directory and answers its path.
  std::filesystem::path writeFile(const std::string& relativePath, const std::string& text) const;

 private:
  std::filesystem::path path_;
  std::optional<std::string> previousTMPDIR_;
  bool setTMPDIR_;
};

}  // namespace talvorin::test
