/*
 * Keeps one SQLiteStore per path in a process-wide map under a mutex, and hands the same store
 * back while the path still holds the same file (device and inode). Otherwise a new connection is
 * opened with the schema. If SQLite reports the file damaged, the file is renamed aside and opened
 * once more. Entries whose files have gone or changed are dropped from the map, though callers
 * still holding them keep them alive.
 */
#include "platform/foundation/SQLiteStore.h"

#include <sys/stat.h>
#include <time.h>

#include <chrono>
#include <cstdio>
#include <map>

#include "platform/foundation/NSLog.h"
#include "platform/foundation/XDGDirectories.h"

namespace {

// Device and inode together tell one file apart from another put at the same path, for instance by
// a rename over it.
struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  bool operator==(const FileIdentity&) const = default;
};

std::optional<FileIdentity> identityOf(const std::filesystem::path& file) {
  struct stat info {};
  // lstat, so a link at the path is identified itself rather than its target; no file gives none.
  if (lstat(file.c_str(), &info) != 0) return std::nullopt;
  return FileIdentity{info.st_dev, info.st_ino};
}

// "20261217T091500.123Z": the time a damaged file was moved aside, in UTC.
std::string utcTimeForFileName() {
  const auto now = std::chrono::system_clock::now();
  const auto milliseconds =
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
  // The milliseconds split into whole seconds for strftime and a remainder for the fraction: 1234
  // ms gives 1 second and ".234Z".
  const time_t seconds = static_cast<time_t>(milliseconds / 1000);
  tm parts{};
  char text[32] = {};
  if (gmtime_r(&seconds, &parts) == nullptr ||
      strftime(text, sizeof text, "%Y%m%dT%H%M%S", &parts) == 0) {
    return std::to_string(milliseconds);
  }
  char fraction[8] = {};
  std::snprintf(fraction, sizeof fraction, ".%03dZ", static_cast<int>(milliseconds % 1000));
  return std::string(text) + fraction;
}

// Moves the damaged file (and the log that belongs to it) aside, unless another process has put
// a new store in its place already. Answers where it went.
Result<std::filesystem::path> moveAside(const std::filesystem::path& file,
                                        const std::optional<FileIdentity>& damaged) {
  // No identity recorded before the open, or a different one now, means another process may have
  // started a fresh store here, so it is left in place.
  if (!damaged || identityOf(file) != damaged) {
    return Failure::about("cannot move aside", file, "it was replaced meanwhile");
  }
  const auto aside = std::filesystem::path(file.string() + ".damaged-" + utcTimeForFileName());
  if (std::rename(file.c_str(), aside.c_str()) != 0) {
    return Failure::fromErrno("cannot move aside", file, errno);
  }
  const std::string log = file.string() + "-wal";
  // Neither result is checked: the log and index may simply not exist, and the database itself has
  // already moved.
  std::rename(log.c_str(), (aside.string() + "-wal").c_str());
  std::remove((file.string() + "-shm").c_str());
  return aside;
}

Result<std::unique_ptr<SQLiteDatabase>> openWithSchema(const std::filesystem::path& file,
                                                       const char* schema, bool& damaged) {
  auto database = SQLiteDatabase::open(file, SQLiteDatabase::Access::readWrite, &damaged);
  if (!database) return database;
  if (auto created = (*database)->execute(schema); !created) {
    // A schema that fails on a damaged file must also lead to moving it aside, so damage is read
    // from the connection here too.
    damaged = (*database)->lastErrorIsDamage();
    return created.failure();
  }
  return database;
}

std::mutex storesMutex;
// The kept stores by file; guarded by storesMutex.
std::map<std::filesystem::path, std::shared_ptr<SQLiteStore>>& keptStores() {
  // Never destroyed: other threads may use stores while the process exits.
  static auto* stores = new std::map<std::filesystem::path, std::shared_ptr<SQLiteStore>>();
  return *stores;
}

}  // namespace

Result<std::shared_ptr<SQLiteStore>> SQLiteStore::open(const std::filesystem::path& file,
                                                       const char* schema) {
  if (auto prepared = xdg::prepareUserDirectory(file.parent_path()); !prepared) {
    return prepared.failure();
  }
  std::lock_guard lock(storesMutex);
  const auto present = identityOf(file);
  auto& stores = keptStores();
  auto kept = stores.find(file);
  // Reused only when a file is present and is the one the kept connection opened; otherwise the
  // kept store refers to a file no longer at the path.
  if (kept != stores.end() && present &&
      *present == FileIdentity{kept->second->device_, kept->second->inode_}) {
    return kept->second;
  }

  bool damaged = false;
  auto database = openWithSchema(file, schema, damaged);
  if (!database && damaged) {
    auto aside = moveAside(file, present);
    if (!aside) {
      NSLog("SQLite store: " + database.reason() + "; " + aside.reason());
      return database.failure();
    }
    NSLog("SQLite store: " + database.reason() + "; moved aside to " + aside->string() +
          ", a new store is started");
    database = openWithSchema(file, schema, damaged);
  }
  if (!database) return database.failure();
  const auto opened = identityOf(file);
  if (!opened) return Failure::fromErrno("cannot find the store", file, errno);
  auto store =
      std::make_shared<SQLiteStore>(file, std::move(*database), opened->device, opened->inode);
  // A store whose file is gone stays open only while a caller still uses it.
  std::erase_if(stores, [](const auto& entry) {
    const auto identity = identityOf(entry.first);
    return !identity || *identity != FileIdentity{entry.second->device_, entry.second->inode_};
  });
  stores[file] = store;
  return store;
}
