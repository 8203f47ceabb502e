/*
 * Resolves the XDG base directories from the environment, with fallbacks under the home directory,
 * and creates or vets per-user directories before use. The bool helpers test ownership and mode
 * through lstat in isOwnDirectory. prepareUserDirectory instead works on a descriptor opened
 * without following links, and it narrows a mode that is open to others rather than refusing the
 * directory. runtimeDirectory and applicationStateDirectory build on these.
 */
#include "platform/foundation/XDGDirectories.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "platform/foundation/NSBundle.h"

namespace xdg {
namespace {

std::filesystem::path homeDirectory() {
  // A relative or empty HOME is ignored; the password database comes next, then "/" as the last
  // resort.
  if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') return home;
  if (const passwd* entry = getpwuid(getuid()); entry != nullptr && entry->pw_dir != nullptr) {
    return entry->pw_dir;
  }
  return "/";
}

std::filesystem::path fromEnvironment(const char* name, const char* fallbackUnderHome) {
  // A relative value is ignored, as the XDG rules require, and the fallback is taken under the
  // home directory.
  if (const char* value = std::getenv(name); value != nullptr && value[0] == '/') return value;
  return homeDirectory() / fallbackUnderHome;
}

// A directory (not a link) of this user's whose mode has none of the bits in `closedBits`.
bool isOwnDirectory(const std::filesystem::path& directory, mode_t closedBits) {
  struct stat info {};
  if (lstat(directory.c_str(), &info) != 0) return false;
  // Example: mode 0755 passes with closed bits 022 (0755 & 022 is 0) but not with 077 (0755 & 077
  // is 055).
  return S_ISDIR(info.st_mode) && info.st_uid == getuid() && (info.st_mode & closedBits) == 0;
}

bool isPrivateDirectory(const std::filesystem::path& directory) {
  return isOwnDirectory(directory, 077);
}

bool ensureDirectory(const std::filesystem::path& directory, mode_t closedBits) {
  std::error_code error;
  if (!std::filesystem::exists(directory, error)) {
    // A failure to make the parents is ignored here, because mkdir then fails and false is
    // returned. EEXIST is accepted because another process may make the directory in between; the
    // final check decides.
    std::filesystem::create_directories(directory.parent_path(), error);
    if (mkdir(directory.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  return isOwnDirectory(directory, closedBits);
}

}  // namespace

std::filesystem::path dataHome() { return fromEnvironment("XDG_DATA_HOME", ".local/share"); }

std::filesystem::path stateHome() { return fromEnvironment("XDG_STATE_HOME", ".local/state"); }

std::filesystem::path cacheHome() { return fromEnvironment("XDG_CACHE_HOME", ".cache"); }

bool ensurePrivateDirectory(const std::filesystem::path& directory) {
  return ensureDirectory(directory, 077);
}

bool ensureUserDirectory(const std::filesystem::path& directory) {
  return ensureDirectory(directory, 022);
}

std::optional<std::filesystem::path> runtimeDirectory() {
  if (const char* value = std::getenv("XDG_RUNTIME_DIR"); value != nullptr && value[0] == '/') {
    // Only a private directory is taken; a set but unsuitable value falls through to the cache
    // home.
    if (isPrivateDirectory(value)) return std::filesystem::path(value);
  }
  // Not a shared temporary directory: another user could make the name there first.
  auto directory = cacheHome();
  if (ensureUserDirectory(directory)) return directory;
  return std::nullopt;
}

Result<void> prepareUserDirectory(const std::filesystem::path& directory) {
  std::error_code error;
  std::filesystem::create_directories(directory.parent_path(), error);
  // An existing entry is not an error here; the checks below decide whether it is acceptable.
  if (mkdir(directory.c_str(), 0700) != 0 && errno != EEXIST) {
    return Failure::fromErrno("cannot create the directory", directory, errno);
  }
  // Opened without following a link, so the checks and the mode change concern one directory.
  const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    const int openError = errno;
    struct stat info {};
    // O_NOFOLLOW makes the open fail on a link, so lstat tells that case apart for the message.
    if (lstat(directory.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) {
      return Failure::about("refusing the directory", directory, "it is a symbolic link");
    }
    if (openError == ENOTDIR) {
      return Failure::about("refusing the directory", directory, "it is not a directory");
    }
    return Failure::fromErrno("cannot open the directory", directory, openError);
  }
  struct stat info {};
  Result<void> outcome;
  if (fstat(fd, &info) != 0) {
    outcome = Failure::fromErrno("cannot examine the directory", directory, errno);
  } else if (info.st_uid != getuid()) {
    outcome = Failure::about("refusing the directory", directory,
                             "it belongs to user " + std::to_string(info.st_uid) + ", not to " +
                                 std::to_string(getuid()));
  } else if ((info.st_mode & 077) != 0 && fchmod(fd, info.st_mode & 0700) != 0) {
    // Reached only when the mode was open to others and fchmod failed. Otherwise a 0755 directory
    // becomes 0700, since the mask keeps the owner bits and drops the file-type bits that st_mode
    // carries.
    outcome = Failure::fromErrno("cannot close to others the directory", directory, errno);
  }
  ::close(fd);
  return outcome;
}

Result<std::filesystem::path> applicationStateDirectory() {
  auto directory = stateHome() / NSBundle::mainBundle()->bundleIdentifier();
  // A failure carries prepareUserDirectory's reason unchanged.
  if (auto prepared = prepareUserDirectory(directory); !prepared) return prepared.failure();
  return directory;
}

}  // namespace xdg
