#pragma once

#include <sys/mount.h>

#include <cerrno>
#include <cstddef>
#include <filesystem>
#include <string>
#include <system_error>

namespace talvorin::test {

// A small tmpfs of its own, mounted on a new directory for the life of the object: a disk that
// fills up at a known size. Mounting needs CAP_SYS_ADMIN; without it `mounted()` is false and
// `whyNot()` says why, so the test can skip with that reason.
class ScopedTmpfs {
 public:
  ScopedTmpfs(std::filesystem::path mountPoint, std::size_t bytes) : path_(std::move(mountPoint)) {
    std::filesystem::create_directories(path_);
    const std::string options = "size=" + std::to_string(bytes) + ",mode=0700";
    if (mount("tmpfs", path_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0) {
      mounted_ = true;
    } else {
      whyNot_ = "cannot mount a tmpfs on " + path_.string() + ": " +
                std::generic_category().message(errno);
    }
  }
  ~ScopedTmpfs() {
    if (mounted_) umount2(path_.c_str(), MNT_DETACH);
  }
  ScopedTmpfs(const ScopedTmpfs&) = delete;
  ScopedTmpfs& operator=(const ScopedTmpfs&) = delete;

  bool mounted() const { return mounted_; }
  const std::string& whyNot() const { return whyNot_; }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
  bool mounted_ = false;
  std::string whyNot_;
};

}  // namespace talvorin::test
