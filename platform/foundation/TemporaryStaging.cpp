/*
 * Deletes the entries of the application's temporary directory whose names start with either
 * staging prefix. It counts each entry removed and logs each one that could not be removed.
 */
#include "platform/foundation/TemporaryStaging.h"

#include <filesystem>
#include <string>
#include <system_error>

#include "platform/foundation/NSFileManager.h"
#include "platform/foundation/NSLog.h"

namespace staging {

namespace fs = std::filesystem;

namespace {

bool isStagingName(const std::string& name) {
  return name.starts_with(kItemProviderPrefix) || name.starts_with(kPartialCopyPrefix);
}

}  // namespace

std::size_t removeAbandoned() {
  const auto temporary = NSFileManager::defaultManager()->temporaryDirectory();
  if (!temporary) return 0;
  std::error_code error;
  fs::directory_iterator entries(temporary->path(), error);
  if (error) {
    NSLog("Cannot look for abandoned staging in " + temporary->path() + ": " + error.message());
    return 0;
  }
  std::size_t removed = 0;
  for (const auto& entry : entries) {
    // Only the name is matched, so a file, a directory or a link with a staging prefix is removed
    // alike.
    if (!isStagingName(entry.path().filename().string())) continue;
    // remove_all removes a link itself, never what it points to.
    fs::remove_all(entry.path(), error);
    // A failed entry is logged and skipped, uncounted, so the rest are still removed.
    if (error) {
      NSLog("Cannot remove abandoned staging " + entry.path().string() + ": " + error.message());
      continue;
    }
    ++removed;
  }
  return removed;
}

}  // namespace staging
