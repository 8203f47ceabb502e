#include "platform/avfaudio/RecordPermissionStore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <string>

#include "platform/avfaudio/RecordPermissionCode.h"
#include "platform/foundation/XDGDirectories.h"

namespace avfaudio {
namespace {

bool writeAll(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t written = ::write(fd, text.data(), text.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    text.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

}  // namespace

RecordPermissionStore::RecordPermissionStore(std::filesystem::path directory)
    : directory_(std::move(directory)) {}

std::optional<RecordPermissionStore> RecordPermissionStore::application() {
  auto directory = xdg::applicationStateDirectory();
  if (!directory) return std::nullopt;
  return RecordPermissionStore(*directory);
}

std::uint32_t RecordPermissionStore::read() const {
  const int fd = ::open(filePath().c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return errno == ENOENT ? kRecordPermissionUndetermined : 0;
  // One byte more than the longest valid content tells an over-long file apart.
  std::array<char, 6> buffer{};
  std::size_t length = 0;
  while (length < buffer.size()) {
    const ssize_t got = ::read(fd, buffer.data() + length, buffer.size() - length);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    length += static_cast<std::size_t>(got);
  }
  ::close(fd);
  std::string_view content(buffer.data(), length);
  if (content.ends_with('\n')) content.remove_suffix(1);
  return content.size() == 4 ? fourCharCode(content) : 0;
}

bool RecordPermissionStore::write(std::uint32_t permission) const {
  if (!xdg::ensurePrivateDirectory(directory_)) return false;
  std::string content;
  for (int shift = 24; shift >= 0; shift -= 8) {
    content.push_back(static_cast<char>((permission >> shift) & 0xFF));
  }
  content.push_back('\n');

  std::string temporary = (directory_ / (std::string(kFileName) + ".XXXXXX")).string();
  const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);  // created with mode 0600
  if (fd < 0) return false;
  const bool written = writeAll(fd, content);
  const bool closed = ::close(fd) == 0;
  if (!written || !closed || ::rename(temporary.c_str(), filePath().c_str()) != 0) {
    ::unlink(temporary.c_str());
    return false;
  }
  return true;
}

bool RecordPermissionStore::reset() const {
  return ::unlink(filePath().c_str()) == 0 || errno == ENOENT;
}

}  // namespace avfaudio
