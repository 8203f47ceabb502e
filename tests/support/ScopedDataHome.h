#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace talvorin::test {

// Points $XDG_DATA_HOME at a new empty directory for the life of the object, then puts the old
// value back and removes the directory. Change the environment only while no other thread runs.
class ScopedDataHome {
 public:
  ScopedDataHome() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "talvorin-data-XXXXXX").string();
    if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
    if (const char* previous = std::getenv("XDG_DATA_HOME")) previous_ = previous;
    setenv("XDG_DATA_HOME", path_.c_str(), 1);
  }
  ~ScopedDataHome() {
    if (previous_) {
      setenv("XDG_DATA_HOME", previous_->c_str(), 1);
    } else {
      unsetenv("XDG_DATA_HOME");
    }
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  ScopedDataHome(const ScopedDataHome&) = delete;
  ScopedDataHome& operator=(const ScopedDataHome&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
  std::optional<std::string> previous_;
};

}  // namespace talvorin::test
