/*
 * Carries out file operations through std::filesystem and POSIX calls, turning each failure into
 * an NSCocoaErrorDomain error through fail. The temporary directory is named from the bundle
 * identifier and the user id, under TMPDIR or /tmp. When that directory fails the
 * private-directory check, a mkdtemp directory is made once under a mutex and reused. Copies go
 * through foundation::copyRegularFile, whose errno reason picks the error code.
 */
#include "platform/foundation/NSFileManager.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>

#include "platform/foundation/FileCopy.h"
#include "platform/foundation/FoundationErrors.h"
#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NoDestructor.h"
#include "platform/foundation/XDGDirectories.h"

namespace {

namespace fs = std::filesystem;

// Answers false so callers can return it directly; the error is written only when the caller
// passed somewhere to put it.
bool fail(std::shared_ptr<NSError>* error, long code, const std::string& description) {
  if (error != nullptr) *error = NSError::make(NSCocoaErrorDomain, code, description);
  return false;
}

fs::path temporaryBase() {
  const char* value = std::getenv("TMPDIR");
  // Only an absolute TMPDIR is used; an unset, empty or relative value falls back to /tmp.
  return (value != nullptr && value[0] == '/') ? fs::path(value) : fs::path("/tmp");
}

std::string directoryName() {
  // The user id keeps users apart in a shared base: for uid 1000 the name ends in "-1000".
  return NSBundle::mainBundle()->bundleIdentifier() + "-" + std::to_string(getuid());
}

// Used only when the usual directory is taken by someone else: a directory no one could have
// prepared, made once and kept for the process.
std::optional<fs::path> fallbackTemporaryDirectory(const fs::path& base) {
  static std::mutex mutex;
  static NoDestructor<std::optional<fs::path>> made;  // guarded by mutex; read until the end
  std::lock_guard lock(mutex);
  // The kept directory is checked again on each call; if it no longer passes, a fresh one replaces
  // it.
  if (*made && xdg::ensurePrivateDirectory(**made)) return *made;
  std::string pattern = (base / (directoryName() + "-XXXXXX")).string();
  // mkdtemp rewrites the trailing XXXXXX in the writable buffer and creates the directory with
  // mode 0700, so the name is new and hard to predict.
  if (mkdtemp(pattern.data()) == nullptr) return std::nullopt;
  *made = fs::path(pattern);
  return *made;
}

}  // namespace

std::shared_ptr<NSFileManager> NSFileManager::defaultManager() {
  // Never destroyed: copies on the global queue may ask for it while the process ends.
  static const NoDestructor<std::shared_ptr<NSFileManager>> manager(
      std::make_shared<NSFileManager>());
  return *manager;
}

std::shared_ptr<NSURL> NSFileManager::temporaryDirectory() const {
  const fs::path base = temporaryBase();
  std::optional<fs::path> directory = base / directoryName();
  if (!xdg::ensurePrivateDirectory(*directory)) directory = fallbackTemporaryDirectory(base);
  if (!directory) return nullptr;
  return NSURL::fileURLWithPath(directory->string() + "/");
}

bool NSFileManager::fileExistsAtPath(std::string_view path) const {
  if (path.empty()) return false;
  struct stat info {};
  // stat follows symbolic links, so a dangling link counts as missing.
  return stat(std::string(path).c_str(), &info) == 0;
}

bool NSFileManager::removeItemAtURL(const std::shared_ptr<NSURL>& url,
                                    std::shared_ptr<NSError>* error) const {
  if (!url || !url->isFileURL() || url->path().empty()) {
    return fail(error, NSFileNoSuchFileError, "The file doesn't exist.");
  }
  std::error_code code;
  // remove_all removes a symbolic link itself, not its target, and answers how many entries it
  // removed.
  const auto removed = fs::remove_all(url->path(), code);
  if (code) {
    return fail(error, NSFileWriteNoPermissionError,
                "\"" + url->lastPathComponent() + "\" couldn't be removed: " + code.message());
  }
  // Zero removed with no error means nothing was at the path.
  if (removed == 0) {
    return fail(
        error, NSFileNoSuchFileError,
        "\"" + url->lastPathComponent() + "\" couldn't be removed because it doesn't exist.");
  }
  return true;
}

bool NSFileManager::copyItemAtURL(const std::shared_ptr<NSURL>& source,
                                  const std::shared_ptr<NSURL>& destination,
                                  std::shared_ptr<NSError>* error) const {
  // The source is checked first, so a missing file maps to NSFileReadNoSuchFileError rather than
  // to whatever errno the copy would give.
  if (!source || !source->isFileURL() || !fileExistsAtPath(source->path())) {
    return fail(error, NSFileReadNoSuchFileError,
                "The file couldn't be opened because there is no such file.");
  }
  if (!destination || !destination->isFileURL() || destination->path().empty()) {
    return fail(error, NSFileWriteUnknownError, "The destination is not a file location.");
  }
  const std::string name = "\"" + source->lastPathComponent() + "\"";
  const auto copied = foundation::copyRegularFile(source->path(), destination->path());
  if (copied.succeeded()) return true;
  // The errno in copied.reason picks the code: ENOSPC and EDQUOT both map to the out-of-space
  // error, and any unlisted reason maps to NSFileWriteUnknownError.
  if (copied.reason == EEXIST) {
    return fail(error, NSFileWriteFileExistsError,
                name + " couldn't be copied because an item with the same name already exists.");
  }
  if (copied.reason == EACCES || copied.reason == EPERM) {
    return fail(error, NSFileWriteNoPermissionError,
                name + " couldn't be copied because you don't have permission.");
  }
  if (copied.reason == ENOSPC || copied.reason == EDQUOT) {
    return fail(
        error, NSFileWriteOutOfSpaceError,
        name + " couldn't be copied because there isn't enough space: " + copied.description());
  }
  return fail(error, NSFileWriteUnknownError,
              name + " couldn't be copied: " + copied.description());
}

bool NSFileManager::createDirectoryAtURL(const std::shared_ptr<NSURL>& url,
                                         bool withIntermediateDirectories,
                                         std::shared_ptr<NSError>* error) const {
  if (!url || !url->isFileURL() || url->path().empty()) {
    return fail(error, NSFileWriteUnknownError, "The destination is not a file location.");
  }
  fs::path path = fs::path(url->path());
  // For "/a/b/" the filename is empty, so the path becomes "/a/b" and the mkdir below creates b.
  if (!path.has_filename()) path = path.parent_path();  // a directory URL ends in "/"
  std::error_code code;
  // Parents are made first and their error is ignored; a real failure still shows up as the errno
  // of the mkdir below.
  if (withIntermediateDirectories) fs::create_directories(path.parent_path(), code);
  if (mkdir(path.c_str(), 0700) == 0) return true;
  // errno is saved at once because the calls that follow may overwrite it.
  const int reason = errno;
  // An existing directory is accepted only with intermediate directories; an existing file still
  // fails as EEXIST.
  if (reason == EEXIST && withIntermediateDirectories && fs::is_directory(path, code)) return true;
  const std::string name = "\"" + path.filename().string() + "\"";
  if (reason == EEXIST) {
    return fail(error, NSFileWriteFileExistsError,
                name + " couldn't be created because an item with the same name already exists.");
  }
  if (reason == EACCES || reason == EPERM) {
    return fail(error, NSFileWriteNoPermissionError,
                name + " couldn't be created because you don't have permission.");
  }
  // ENOENT means a parent is missing, the usual case when intermediate directories were not asked
  // for.
  if (reason == ENOENT) {
    return fail(error, NSFileNoSuchFileError, name + " couldn't be created: no such folder.");
  }
  return fail(error, NSFileWriteUnknownError,
              name + " couldn't be created: " + std::generic_category().message(reason));
}
