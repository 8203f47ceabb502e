/*
 * Reads a small state file through one descriptor, refusing links, non-regular files and anything
 * over the limit. It replaces a file by writing a temporary beside it, syncing it, renaming it
 * over the old one, then syncing the directory. FileDescriptor closes on every early return, and
 * its close() lets the writer see close's own error before the rename.
 */
#include "platform/foundation/StateFile.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace state_file {
namespace {

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int get() const { return fd_; }
  // Closes now, answering close's own failure (a write that the kernel could not complete).
  bool close() {
    // fd_ is cleared first, so the destructor never closes the descriptor a second time, whatever
    // close answers.
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
  }

 private:
  int fd_;
};

Result<void> writeAll(int fd, std::string_view text, const std::filesystem::path& file) {
  while (!text.empty()) {
    const ssize_t written = ::write(fd, text.data(), text.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return Failure::fromErrno("cannot write", file, errno);
    }
    // A short write moves past the bytes taken, and the loop writes the rest.
    text.remove_prefix(static_cast<std::size_t>(written));
  }
  return {};
}

}  // namespace

Result<std::optional<std::string>> read(const std::filesystem::path& file,
                                        std::size_t maximumBytes) {
  // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer that never comes.
  FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
  if (fd.get() < 0) {
    // A missing file is not a failure: the value was never written.
    if (errno == ENOENT) return std::optional<std::string>();
    // O_NOFOLLOW makes open fail with ELOOP when the last component is a link.
    if (errno == ELOOP) return Failure::about("cannot read", file, "it is a symbolic link");
    return Failure::fromErrno("cannot read", file, errno);
  }
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0) return Failure::fromErrno("cannot read", file, errno);
  if (!S_ISREG(info.st_mode)) return Failure::about("cannot read", file, "not a regular file");
  // Checked before the buffer is made, so a huge file costs no memory; the loop below checks again
  // in case the file grew.
  if (static_cast<std::uintmax_t>(info.st_size) > maximumBytes) {
    return Failure::about("cannot read", file,
                          "larger than " + std::to_string(maximumBytes) + " bytes");
  }
  // One byte more than allowed tells a file that grew since fstat apart.
  std::string content(maximumBytes + 1, '\0');
  std::size_t length = 0;
  // Reads until end of file or until the buffer of maximumBytes + 1 is full: with a limit of 10,
  // an 11th byte means the file grew past it.
  while (length < content.size()) {
    const ssize_t got = ::read(fd.get(), content.data() + length, content.size() - length);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return Failure::fromErrno("cannot read", file, errno);
    if (got == 0) break;
    length += static_cast<std::size_t>(got);
  }
  if (length > maximumBytes) {
    return Failure::about("cannot read", file,
                          "larger than " + std::to_string(maximumBytes) + " bytes");
  }
  content.resize(length);
  return std::optional<std::string>(std::move(content));
}

Result<void> writeDurably(const std::filesystem::path& file, std::string_view content) {
  const auto directory = file.parent_path();
  std::string temporary = file.string() + ".XXXXXX";
  // The six X become a unique suffix; the temporary sits in the same directory, so the rename
  // stays within one file system.
  FileDescriptor fd(::mkostemp(temporary.data(), O_CLOEXEC));  // created with mode 0600
  if (fd.get() < 0) return Failure::fromErrno("cannot create a file beside", file, errno);
  auto written = writeAll(fd.get(), content, temporary);
  if (written && ::fsync(fd.get()) != 0)
    written = Failure::fromErrno("cannot sync", temporary, errno);
  if (written && !fd.close()) written = Failure::fromErrno("cannot write", temporary, errno);
  if (written && ::rename(temporary.c_str(), file.c_str()) != 0) {
    written = Failure::fromErrno("cannot replace", file, errno);
  }
  // Any failure up to and including the rename leaves the old file as it was and removes the
  // temporary.
  if (!written) {
    ::unlink(temporary.c_str());
    return written;
  }
  // The rename is in the directory: without this sync a power cut may undo it.
  FileDescriptor directoryFd(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  // The new content is already in place here; this failure only means the rename may not yet
  // survive a power cut.
  if (directoryFd.get() < 0 || ::fsync(directoryFd.get()) != 0) {
    return Failure::fromErrno("cannot sync", directory, errno);
  }
  return {};
}

}  // namespace state_file
