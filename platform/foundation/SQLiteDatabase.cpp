#include "platform/foundation/SQLiteDatabase.h"

#include <sqlite3.h>

#include <chrono>

#include "platform/foundation/SQLiteStatement.h"

namespace {

// Turns write-ahead logging on; false when the file is not a database or the mode cannot be had.
// While another connection is creating or recovering the file, this first statement can answer
// "busy" at once, without waiting in the busy handler, so it is retried until the busy timeout.
bool enableWriteAheadLog(sqlite3* handle) {
  const auto deadline = std::chrono::steady_clock::now() +
                        std::chrono::milliseconds(SQLiteDatabase::kBusyTimeoutMilliseconds);
  for (;;) {
    {
      SQLiteStatement journal(handle, "PRAGMA journal_mode=WAL");
      if (journal.valid() && journal.step() == SQLiteStatement::Step::row) {
        return journal.columnText(0) == "wal";
      }
    }
    const bool busy = (sqlite3_errcode(handle) & 0xff) == SQLITE_BUSY;
    if (!busy || std::chrono::steady_clock::now() >= deadline) return false;
    sqlite3_sleep(1);
  }
}

}  // namespace

std::unique_ptr<SQLiteDatabase> SQLiteDatabase::open(const std::filesystem::path& file) {
  sqlite3* handle = nullptr;
  // Each connection is used under its owner's lock, so SQLite's own connection mutex is not needed.
  const int flags =
      SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW | SQLITE_OPEN_NOMUTEX;
  if (sqlite3_open_v2(file.c_str(), &handle, flags, nullptr) != SQLITE_OK) {
    sqlite3_close(handle);
    return nullptr;
  }
  std::unique_ptr<SQLiteDatabase> database(new SQLiteDatabase(handle));
  sqlite3_extended_result_codes(handle, 1);
  sqlite3_busy_timeout(handle, kBusyTimeoutMilliseconds);
  // The last connection to close would otherwise copy the log into the database, sync it and
  // delete the log, so that the next write creates and syncs a new log and its directory entry:
  // several syncs where one suffices. Commits stay in the log, synced; SQLite copies them over as
  // the log grows.
  sqlite3_db_config(handle, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);

  if (!enableWriteAheadLog(handle) || !database->execute("PRAGMA synchronous=FULL")) {
    return nullptr;
  }
  return database;
}

SQLiteDatabase::~SQLiteDatabase() { sqlite3_close(handle_); }

bool SQLiteDatabase::execute(const char* sql) {
  return sqlite3_exec(handle_, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}
