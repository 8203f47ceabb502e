#include "platform/foundation/SQLiteDatabase.h"

#include <sqlite3.h>

#include "platform/foundation/SQLiteStatement.h"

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

  // The journal mode is the first statement to read the file, so it also tells a file that is not
  // a database from one that is.
  {
    SQLiteStatement journal(handle, "PRAGMA journal_mode=WAL");
    if (!journal.valid() || journal.step() != SQLiteStatement::Step::row ||
        journal.columnText(0) != "wal") {
      return nullptr;
    }
  }
  if (!database->execute("PRAGMA synchronous=FULL")) return nullptr;
  return database;
}

SQLiteDatabase::~SQLiteDatabase() { sqlite3_close(handle_); }

bool SQLiteDatabase::execute(const char* sql) {
  return sqlite3_exec(handle_, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}
