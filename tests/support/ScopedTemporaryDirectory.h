#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace talvorin::test {

// A fresh private directory under the temporary directory, removed with everything in it when the
// object goes.
class ScopedTemporaryDirectory {
 public:
  ScopedTemporaryDirectory() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "talvorin-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  ~ScopedTemporaryDirectory() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  ScopedTemporaryDirectory(const ScopedTemporaryDirectory&) = delete;
  ScopedTemporaryDirectory& operator=(const ScopedTemporaryDirectory&) = delete;

  // Empty when the directory could not be made.
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace talvorin::test
