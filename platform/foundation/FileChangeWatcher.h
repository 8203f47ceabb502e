#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <thread>

namespace foundation {

// Watches one file name in a directory (with inotify) and calls onChange on its own thread each
// time a file of that name is written and closed, moved in, or removed. Nothing polls: the thread
// sleeps in the kernel until the directory changes or the watcher is destroyed.
//
// Changes are reported after the constructor returns, never before: a caller that reads the file
// after constructing the watcher misses no change. Calls of onChange never overlap.
//
// The directory may be removed or replaced while it is watched (`rm -rf` and made again): the
// watcher then watches the new directory of that name as soon as it appears, and reports a change
// at that moment, since the file may have been written there before the watch was back.
class FileChangeWatcher {
 public:
  FileChangeWatcher(const std::filesystem::path& directory, std::string fileName,
                    std::function<void()> onChange);
  // Stops the thread; onChange is not running once this returns. Must not be called from
  // onChange.
  ~FileChangeWatcher();
  FileChangeWatcher(const FileChangeWatcher&) = delete;
  FileChangeWatcher& operator=(const FileChangeWatcher&) = delete;

  // False when the directory could not be watched: onChange is then never called.
  bool isWatching() const { return thread_.joinable(); }

 private:
  void run();
  // Reads the pending events; true when one concerns the file name.
  bool drainEvents();
  // Watches the directory at its path again (a new one, after the old went); true when it is.
  bool watchDirectory();

  std::filesystem::path directory_;
  std::string fileName_;
  std::function<void()> onChange_;
  int inotifyFd_ = -1;
  int stopFd_ = -1;
  int directoryWatch_ = -1;  // the watcher's thread's once it runs
  int parentWatch_ = -1;     // where a new directory of the name appears
  std::thread thread_;
};

}  // namespace foundation
