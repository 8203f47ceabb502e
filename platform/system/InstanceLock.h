#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "platform/system/UniqueFd.h"

// An exclusive advisory lock (flock) on a lock file, held until the object is destroyed or the
// process ends, whichever comes first: the kernel releases it when the process dies, however it
// dies, so a lock is never left behind. At most one holder per lock file on the machine, also
// between two objects of one process. The lock file itself stays in place: removing it would let
// two starts lock two different files of the same name.
//
// Not thread-safe; owned by one thread.
class InstanceLock {
 public:
  enum class Outcome { acquired, heldElsewhere, failed };

  InstanceLock() = default;
  InstanceLock(InstanceLock&&) noexcept = default;
  InstanceLock& operator=(InstanceLock&&) noexcept = default;

  // Tries once, without waiting. The file is created (mode 0600) when missing; a link or a file
  // of another user is refused. On failure `error` says why (with the errno text).
  Outcome tryAcquire(const std::filesystem::path& lockFile, std::string& error);
  bool isHeld() const { return file_.valid(); }
  void release() { file_.reset(); }

 private:
  UniqueFd file_;
};
