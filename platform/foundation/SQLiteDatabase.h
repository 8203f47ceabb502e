#pragma once

#include <filesystem>
#include <memory>
#include <string_view>

struct sqlite3;

// One connection to a SQLite database file that several processes read and write at once (the
// application and its widget, a command-line tool): write-ahead logging so readers never block the
// writer, a busy timeout so a writer waits for another instead of failing, a full sync on every
// commit so a write that reported success survives a crash, and a symbolic link at the file's
// path refused.
//
// Not safe for concurrent use: one thread at a time, or the owner's lock. Statements made from it
// (SQLiteStatement) must be gone before it is.
class SQLiteDatabase {
 public:
  // How long a statement waits for another connection's write lock before it fails as busy.
  static constexpr int kBusyTimeoutMilliseconds = 5000;

  // Opens (creating when missing) the file and sets the connection up. None when the file cannot
  // be opened or is not a database, or write-ahead logging cannot be had.
  static std::unique_ptr<SQLiteDatabase> open(const std::filesystem::path& file);
  ~SQLiteDatabase();
  SQLiteDatabase(const SQLiteDatabase&) = delete;
  SQLiteDatabase& operator=(const SQLiteDatabase&) = delete;

  // Runs statements that take no parameters (schema, transaction control). False on any failure.
  bool execute(const char* sql);

  sqlite3* handle() const { return handle_; }

 private:
  explicit SQLiteDatabase(sqlite3* handle) : handle_(handle) {}

  sqlite3* handle_;
};
