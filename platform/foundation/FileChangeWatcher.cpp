/*
 * Watches one file name with inotify on a thread of its own. The constructor opens an inotify
 * descriptor and an eventfd, watches the parent for the directory reappearing and then the
 * directory itself, and starts run() only if both descriptors and the directory watch succeed.
 * run() polls both descriptors and calls onChange_ whenever drainEvents finds a relevant event; a
 * write to the eventfd from the destructor ends it. directoryWatch_ is re-established by
 * drainEvents on the thread.
 */
#include "platform/foundation/FileChangeWatcher.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

namespace foundation {
namespace {

constexpr std::uint32_t kDirectoryEvents =
    IN_CLOSE_WRITE | IN_MOVED_TO | IN_DELETE | IN_ONLYDIR | IN_DELETE_SELF | IN_MOVE_SELF;
constexpr std::uint32_t kParentEvents = IN_CREATE | IN_MOVED_TO | IN_ONLYDIR;

}  // namespace

FileChangeWatcher::FileChangeWatcher(const std::filesystem::path& directory, std::string fileName,
                                     std::function<void()> onChange)
    : directory_(directory), fileName_(std::move(fileName)), onChange_(std::move(onChange)) {
  // Non-blocking, so drainEvents can read until the queue is empty without stalling.
  inotifyFd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  stopFd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  // Returning without a thread leaves isWatching false; the destructor still closes whichever
  // descriptors were opened.
  if (inotifyFd_ < 0 || stopFd_ < 0) return;
  // The parent first: a directory made again after this cannot go unseen.
  parentWatch_ = inotify_add_watch(inotifyFd_, directory_.parent_path().c_str(), kParentEvents);
  if (!watchDirectory()) return;
  // Events from the time after the watches were added are queued in the descriptor, so the thread
  // picks them up however late it starts.
  thread_ = std::thread([this] { run(); });
}

FileChangeWatcher::~FileChangeWatcher() {
  if (thread_.joinable()) {
    // An eventfd counter write wakes poll; the retry covers only interruption by a signal.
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
    // The stop request is checked before inotify events, so no onChange starts once the destructor
    // has signalled.
    if (fds[1].revents != 0) return;
    if (fds[0].revents & (POLLERR | POLLHUP | POLLNVAL)) return;
    if ((fds[0].revents & POLLIN) && drainEvents()) onChange_();
  }
}

bool FileChangeWatcher::watchDirectory() {
  directoryWatch_ = inotify_add_watch(inotifyFd_, directory_.c_str(), kDirectoryEvents);
  return directoryWatch_ >= 0;
}

bool FileChangeWatcher::drainEvents() {
  bool concernsFile = false;
  const std::string directoryName = directory_.filename().string();
  // Aligned for inotify_event; reads return whole events, each followed by its name of event.len
  // bytes.
  alignas(inotify_event) char buffer[4096];
  for (;;) {
    const ssize_t length = ::read(inotifyFd_, buffer, sizeof buffer);
    if (length < 0 && errno == EINTR) continue;
    if (length <= 0) return concernsFile;
    for (ssize_t offset = 0; offset < length;) {
      inotify_event event;
      // Copying the header avoids reading a misaligned struct at the offsets of events that follow
      // a name.
      std::memcpy(&event, buffer + offset, sizeof event);
      const char* name = buffer + offset + sizeof(inotify_event);
      if (event.wd == parentWatch_) {
        // A directory of the watched name appeared: watch it, and look at the file in it.
        if (event.len > 0 && directoryName == name && watchDirectory()) concernsFile = true;
      } else if (event.wd == directoryWatch_ &&
                 (event.mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED)) != 0) {
        // The directory went (or was moved away): watch whatever now has its name, if anything.
        if (event.mask & IN_MOVE_SELF) inotify_rm_watch(inotifyFd_, directoryWatch_);
        concernsFile = true;
        // A failed re-watch leaves the descriptor at -1 until the parent watch sees the directory
        // again.
        if (!watchDirectory()) directoryWatch_ = -1;
      } else if (event.len > 0 && fileName_ == name) {
        concernsFile = true;
      }
      // The overflow event says changes were lost: look at the file again to be safe.
      if (event.mask & IN_Q_OVERFLOW) concernsFile = true;
      // Each record is the fixed header plus its padded name, so the next event starts right after
      // it.
      offset += static_cast<ssize_t>(sizeof(inotify_event) + event.len);
    }
  }
}

}  // namespace foundation
