#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/Result.h"

struct sqlite3;

// One connection to a SQLite database file that several processes read and write at once (the
// application and its widget, a command-line tool): write-ahead logging so readers never block the
// writer, a busy timeout so a writer waits for another instead of failing, a full sync on every
// commit so a write that reported success survives a crash, and a symbolic link at the file's
// path refused.
//
// The write-ahead log is kept small: SQLite copies it into the database (a checkpoint) once it
// holds kCheckpointPages pages, and cuts the file back to kLogSizeLimitBytes when it starts it
// over, which it can only do while some connection of the process keeps the log's index (see
// SQLiteStore, which keeps one connection per store for that reason). The last connection to close
// copies the log in and removes it, so a short-lived process leaves no log for the next to read.
//
// Not safe for concurrent use: one thread at a time, or the owner's lock. Statements made from it
// (SQLiteStatement) must be gone before it is.
class SQLiteDatabase {
 public:
  // The longest a statement waits for another connection's lock before it fails as busy. Every
  // module of the application shares one serial queue, so while a store call waits, the splash,
  // the microphone and the widget calls behind it wait too. Another writer holds the lock for one
  // short transaction (a row and a sync: milliseconds, tens on a slow disk); a lock held for a
  // second is a process that is stuck or hostile, and waiting longer would only hold up every
  // module behind the call.
  static constexpr int kBusyTimeoutMilliseconds = 1000;
  static constexpr int kCheckpointPages = 256;
  static constexpr int kLogSizeLimitBytes = 1 << 20;

  enum class Access {
    // Creates the file when missing and sets write-ahead logging up.
    readWrite,
    // Reads an existing file; never creates it or changes its settings.
    readOnly,
  };

  // Opens the file and sets the connection up. A failure names the file and SQLite's reason (the
  // file cannot be opened, is not a database, write-ahead logging cannot be had); notADatabase,
  // when given, tells whether the file is there but is not a database (or is damaged past reading).
  static Result<std::unique_ptr<SQLiteDatabase>> open(const std::filesystem::path& file,
                                                      Access access = Access::readWrite,
                                                      bool* notADatabase = nullptr);
  ~SQLiteDatabase();
  SQLiteDatabase(const SQLiteDatabase&) = delete;
  SQLiteDatabase& operator=(const SQLiteDatabase&) = delete;

  // Runs statements that take no parameters (schema, transaction control). A failure carries
  // SQLite's message.
  Result<void> execute(const char* sql);

  // The last failure on this connection: "<file>: <SQLite's message>".
  std::string lastError() const;
  // True when the last failure says the file is not a database or is damaged.
  bool lastErrorIsDamage() const;

  // While set, a wait for another connection's lock ends at this time (even when it has not yet
  // lasted the busy timeout), so that several statements of one write share one timeout. None
  // gives each wait the whole busy timeout.
  void setBusyDeadline(std::optional<std::chrono::steady_clock::time_point> deadline) {
    busyDeadline_ = deadline;
  }

  sqlite3* handle() const { return handle_; }
  const std::filesystem::path& file() const { return file_; }

 private:
  SQLiteDatabase(sqlite3* handle, std::filesystem::path file)
      : handle_(handle), file_(std::move(file)) {}
  static int waitWhileBusy(void* database, int attempts);

  sqlite3* handle_;
  std::filesystem::path file_;
  std::optional<std::chrono::steady_clock::time_point> busyDeadline_;
  std::chrono::steady_clock::time_point busySince_;
};
