#include "platform/foundation/SQLiteDatabase.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>

#include "platform/foundation/SQLiteBusyWait.h"
#include "platform/foundation/SQLiteStatement.h"

namespace {

constexpr auto kBusyTimeout = std::chrono::milliseconds(SQLiteDatabase::kBusyTimeoutMilliseconds);

// SQLite opens whatever is at the path and would wait forever reading a FIFO; the database and the
// files SQLite keeps beside it must be regular files when they are there at all.
Result<void> checkRegularFiles(const std::filesystem::path& file) {
  for (const char* suffix : {"", "-wal", "-shm"}) {
    const auto path = std::filesystem::path(file.string() + suffix);
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0) continue;
    if (S_ISLNK(info.st_mode)) return Failure{path.string() + ": it is a symbolic link"};
    if (!S_ISREG(info.st_mode)) return Failure{path.string() + ": not a regular file"};
  }
  return {};
}

bool isDamage(int code) {
  const int primary = code & 0xff;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

}  // namespace

Result<std::unique_ptr<SQLiteDatabase>> SQLiteDatabase::open(const std::filesystem::path& file,
                                                             Access access, bool* notADatabase) {
  if (notADatabase != nullptr) *notADatabase = false;
  if (auto regular = checkRegularFiles(file); !regular) return regular.failure();
  sqlite3* handle = nullptr;
  // Each connection is used under its owner's lock, so SQLite's own connection mutex is not needed.
  const int flags = (access == Access::readWrite ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE
                                                 : SQLITE_OPEN_READONLY) |
                    SQLITE_OPEN_NOFOLLOW | SQLITE_OPEN_NOMUTEX;
  if (const int code = sqlite3_open_v2(file.c_str(), &handle, flags, nullptr); code != SQLITE_OK) {
    Failure failure{file.string() + ": " +
                    (handle != nullptr ? sqlite3_errmsg(handle) : sqlite3_errstr(code))};
    sqlite3_close(handle);
    return failure;
  }
  std::unique_ptr<SQLiteDatabase> database(new SQLiteDatabase(handle, file));
  sqlite3_extended_result_codes(handle, 1);
  sqlite3_busy_handler(handle, &SQLiteDatabase::waitWhileBusy, database.get());

  auto setUp = [&]() -> Result<void> {
    if (access == Access::readOnly) {
      // Reads the header, so that a file that is not a database fails here and not later.
      return database->execute("SELECT count(*) FROM sqlite_schema");
    }
    // While another connection is creating or recovering the file, this first statement can
    // answer "busy" at once, without waiting in the busy handler, so it is retried until the busy
    // timeout.
    auto& wait = SQLiteBusyWait::current();
    const auto deadline = wait.now() + kBusyTimeout;
    for (;;) {
      {
        SQLiteStatement journal(handle, "PRAGMA journal_mode=WAL");
        if (journal.valid() && journal.step() == SQLiteStatement::Step::row) {
          if (journal.columnText(0) == "wal") break;
          return Failure{file.string() + ": write-ahead logging cannot be had"};
        }
      }
      const bool busy = (sqlite3_errcode(handle) & 0xff) == SQLITE_BUSY;
      if (!busy || wait.now() >= deadline) return Failure{database->lastError()};
      wait.pause(std::chrono::milliseconds(1));
    }
    const std::string settings =
        "PRAGMA synchronous=FULL; PRAGMA wal_autocheckpoint=" + std::to_string(kCheckpointPages) +
        "; PRAGMA journal_size_limit=" + std::to_string(kLogSizeLimitBytes) + ";";
    return database->execute(settings.c_str());
  };
  if (auto ready = setUp(); !ready) {
    if (notADatabase != nullptr) *notADatabase = database->lastErrorIsDamage();
    return ready.failure();
  }
  return database;
}

SQLiteDatabase::~SQLiteDatabase() { sqlite3_close(handle_); }

Result<void> SQLiteDatabase::execute(const char* sql) {
  if (sqlite3_exec(handle_, sql, nullptr, nullptr, nullptr) == SQLITE_OK) return {};
  return Failure{lastError()};
}

std::string SQLiteDatabase::lastError() const {
  return file_.string() + ": " + sqlite3_errmsg(handle_);
}

bool SQLiteDatabase::lastErrorIsDamage() const { return isDamage(sqlite3_errcode(handle_)); }

int SQLiteDatabase::waitWhileBusy(void* context, int attempts) {
  auto& database = *static_cast<SQLiteDatabase*>(context);
  auto& wait = SQLiteBusyWait::current();
  const auto now = wait.now();
  if (attempts == 0) database.busySince_ = now;
  auto deadline = database.busySince_ + kBusyTimeout;
  if (database.busyDeadline_) deadline = std::min(deadline, *database.busyDeadline_);
  if (now >= deadline) return 0;
  // Short pauses first, as a lock is usually let go within a few milliseconds.
  static constexpr int kPausesMilliseconds[] = {1, 2, 5, 10, 15, 20, 25, 25, 25, 50, 50, 100};
  const int pause = kPausesMilliseconds[std::min<std::size_t>(static_cast<std::size_t>(attempts),
                                                              std::size(kPausesMilliseconds) - 1)];
  wait.pause(std::min(std::chrono::milliseconds(pause),
                      std::chrono::ceil<std::chrono::milliseconds>(deadline - now)));
  return 1;
}
