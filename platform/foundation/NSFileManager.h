#pragma once

#include <memory>
#include <string_view>

#include "platform/foundation/NSError.h"
#include "platform/foundation/NSObject.h"
#include "platform/foundation/NSURL.h"

// The file system as the application sees it. Every operation works on the real file system and
// is safe from any thread; none is atomic against other processes beyond what the system call
// gives. Failures answer false and, when `error` is not null, set it to an NSCocoaErrorDomain
// error (platform/foundation/FoundationErrors.h); on success `error` is left alone.
class NSFileManager final : public NSObject {
 public:
  // The process's shared manager.
  static std::shared_ptr<NSFileManager> defaultManager();

  // A directory URL (ending in "/") of this user's and this application's under $TMPDIR, else
  // /tmp, created with mode 0700 when missing. The environment is read on every call. When that
  // directory cannot be had safely (it belongs to someone else, say), a fresh private directory
  // is made instead and kept for the rest of the process. None only when no directory can be made.
  std::shared_ptr<NSURL> temporaryDirectory() const;

  // True when something lies at the path, following symbolic links.
  bool fileExistsAtPath(std::string_view path) const;

  // Removes the file, link or directory (with its contents) at the URL; a link is removed, not
  // what it points to. Nothing at the URL is a failure (NSFileNoSuchFileError).
  bool removeItemAtURL(const std::shared_ptr<NSURL>& url, std::shared_ptr<NSError>* error) const;

  // Copies the regular file at `source` to `destination`, with its permission bits: a clone that
  // shares the source's blocks where the file system can make one, else a copy of its data that
  // keeps its holes, so a sparse file stays sparse. Fails when something already lies at the
  // destination (NSFileWriteFileExistsError), when the source is missing
  // (NSFileReadNoSuchFileError) or is not a regular file, and when the disk fills
  // (NSFileWriteOutOfSpaceError); a link at the destination is never followed. A copy that fails
  // partway leaves nothing at the destination.
  bool copyItemAtURL(const std::shared_ptr<NSURL>& source,
                     const std::shared_ptr<NSURL>& destination,
                     std::shared_ptr<NSError>* error) const;

  // Makes a directory (mode 0700), and its missing parents when `withIntermediateDirectories`.
  // An existing directory is a success only with `withIntermediateDirectories`, as on the
  // original platform.
  bool createDirectoryAtURL(const std::shared_ptr<NSURL>& url, bool withIntermediateDirectories,
                            std::shared_ptr<NSError>* error) const;
};
