#include "platform/foundation/FileCopy.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>
#include <vector>

namespace foundation {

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
  // Closes now, answering close's errno (a delayed write error surfaces here) or 0.
  int close() {
    const int result = ::close(fd_);
    fd_ = -1;
    return result == 0 ? 0 : errno;
  }

 private:
  int fd_;
};

FileCopyResult failure(const char* step, int reason = errno) { return {reason, step}; }

// Copies [offset, end) at the same offsets, in the kernel where it can, else through a buffer.
FileCopyResult copyRegion(int from, int to, off_t offset, off_t end) {
  off_t in = offset;
  off_t out = offset;
  bool inKernel = true;
  std::vector<char> buffer;
  while (in < end) {
    const auto wanted = static_cast<std::size_t>(std::min<off_t>(end - in, off_t{1} << 30));
    if (inKernel) {
      const ssize_t copied = copy_file_range(from, &in, to, &out, wanted, 0);
      if (copied > 0) continue;
      if (copied == 0) return {};  // the source ended early: it shrank meanwhile
      if (errno == EINTR) continue;
      if (errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) {
        return failure("copy_file_range");
      }
      inKernel = false;
      buffer.resize(256 * 1024);
    }
    const ssize_t got = pread(from, buffer.data(), std::min(wanted, buffer.size()), in);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return failure("read");
    if (got == 0) return {};
    for (ssize_t written = 0; written < got;) {
      const ssize_t put = pwrite(to, buffer.data() + written,
                                 static_cast<std::size_t>(got - written), out + written);
      if (put < 0 && errno == EINTR) continue;
      if (put < 0) return failure("write");
      written += put;
    }
    in += got;
    out += got;
  }
  return {};
}

// Copies the data regions of the source, leaving its holes unwritten, then sets the size so that
// a hole at the end stays one too.
FileCopyResult copyData(int from, int to, off_t size) {
  off_t offset = 0;
  while (offset < size) {
    off_t data = lseek(from, offset, SEEK_DATA);
    off_t hole = size;
    if (data < 0 && errno == ENXIO) break;  // only a hole is left
    if (data < 0) {
      data = offset;  // the file system cannot tell: everything is data
    } else {
      hole = lseek(from, data, SEEK_HOLE);
      if (hole < 0) hole = size;
    }
    hole = std::min(hole, size);
    if (data >= hole) break;
    if (auto result = copyRegion(from, to, data, hole); !result.succeeded()) return result;
    offset = hole;
  }
  if (ftruncate(to, size) != 0) return failure("ftruncate");
  return {};
}

}  // namespace

std::string FileCopyResult::description() const {
  return std::string(step) + ": " + std::generic_category().message(reason);
}

FileCopyResult copyRegularFile(const std::string& source, const std::string& destination) {
  FileDescriptor from(open(source.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (from.get() < 0) return failure("open");
  struct stat info {};
  if (fstat(from.get(), &info) != 0) return failure("fstat");
  if (!S_ISREG(info.st_mode)) return failure("open", S_ISDIR(info.st_mode) ? EISDIR : EINVAL);
  const mode_t mode = info.st_mode & 07777;
  // Created exclusively, and owner-writable while it is written; the source's bits come last.
  FileDescriptor to(open(destination.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                         S_IRUSR | S_IWUSR));
  if (to.get() < 0) return failure("open");
  FileCopyResult result;
  if (ioctl(to.get(), FICLONE, from.get()) != 0) {
    result = copyData(from.get(), to.get(), info.st_size);
  }
  if (result.succeeded() && fchmod(to.get(), mode) != 0) result = failure("fchmod");
  if (const int closed = to.close(); result.succeeded() && closed != 0) result = {closed, "close"};
  if (!result.succeeded()) unlink(destination.c_str());
  return result;
}

}  // namespace foundation
