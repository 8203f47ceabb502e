#include "platform/foundation/FileChangeWatcher.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

namespace foundation {

FileChangeWatcher::FileChangeWatcher(const std::filesystem::path& directory, std::string fileName,
                                     std::function<void()> onChange)
    : fileName_(std::move(fileName)), onChange_(std::move(onChange)) {
  inotifyFd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  stopFd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (inotifyFd_ < 0 || stopFd_ < 0) return;
  const std::uint32_t events = IN_CLOSE_WRITE | IN_MOVED_TO | IN_DELETE | IN_ONLYDIR;
  if (inotify_add_watch(inotifyFd_, directory.c_str(), events) < 0) return;
  thread_ = std::thread([this] { run(); });
}

FileChangeWatcher::~FileChangeWatcher() {
  if (thread_.joinable()) {
    const std::uint64_t one = 1;
    while (::write(stopFd_, &one, sizeof one) < 0 && errno == EINTR) {
    }
    thread_.join();
  }
  if (inotifyFd_ >= 0) ::close(inotifyFd_);
  if (stopFd_ >= 0) ::close(stopFd_);
}

void FileChangeWatcher::run() {
  pollfd fds[2] = {{inotifyFd_, POLLIN, 0}, {stopFd_, POLLIN, 0}};
  for (;;) {
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return;
    }
    if (fds[1].revents != 0) return;
    if (fds[0].revents & (POLLERR | POLLHUP | POLLNVAL)) return;
    if ((fds[0].revents & POLLIN) && drainEvents()) onChange_();
  }
}

bool FileChangeWatcher::drainEvents() {
  bool concernsFile = false;
  alignas(inotify_event) char buffer[4096];
  for (;;) {
    const ssize_t length = ::read(inotifyFd_, buffer, sizeof buffer);
    if (length < 0 && errno == EINTR) continue;
    if (length <= 0) return concernsFile;
    for (ssize_t offset = 0; offset < length;) {
      inotify_event event;
      std::memcpy(&event, buffer + offset, sizeof event);
      const char* name = buffer + offset + sizeof(inotify_event);
      if (event.len > 0 && fileName_ == name) concernsFile = true;
      // The overflow event says changes were lost: look at the file again to be safe.
      if (event.mask & IN_Q_OVERFLOW) concernsFile = true;
      offset += static_cast<ssize_t>(sizeof(inotify_event) + event.len);
    }
  }
}

}  // namespace foundation
