/*
 * Takes the instance lock: opens or creates the lock file, checks that it is this user's regular
 * file, and holds an flock on it through the descriptor kept in file_.
 */
#include "platform/system/InstanceLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

InstanceLock::Outcome InstanceLock::tryAcquire(const std::filesystem::path& lockFile,
                                               std::string& error) {
  if (isHeld()) return Outcome::acquired;
  UniqueFd file(::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
  if (!file.valid()) {
    error = "cannot open " + lockFile.string() + ": " + std::strerror(errno);
    return Outcome::failed;
  }
  struct stat info {};
  // fstat checks the opened descriptor itself, so the file checked is the very file that gets
  // locked.
  if (::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::getuid()) {
    error = lockFile.string() + " is not a lock file of this user";
    return Outcome::failed;
  }
  while (::flock(file.get(), LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    if (errno == EWOULDBLOCK) return Outcome::heldElsewhere;
    error = "cannot lock " + lockFile.string() + ": " + std::strerror(errno);
    return Outcome::failed;
  }
  // Only a locked descriptor is kept; on any failure the local one closes and isHeld() stays
  // false.
  file_ = std::move(file);
  return Outcome::acquired;
}
