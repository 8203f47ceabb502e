#pragma once

#include <sys/types.h>

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>

#include "platform/foundation/Result.h"
#include "platform/foundation/SQLiteDatabase.h"

// A SQLite store file of the process (the app-group store, the widget centre's store), reached
// through one connection that the process keeps for its whole life. Kept, because SQLite keeps
// the write-ahead log's index only while some connection is open: a store opened afresh for
// every call would read the whole log again each time and could never start the log over, so
// every call would be slower than the last (see SQLiteDatabase for the log's limits).
//
// A store file that is not a database (or is damaged past reading its schema) is moved aside, kept
// for a person to look at under "<file>.damaged-<UTC time>", said in one log line with SQLite's
// reason, and a new empty store takes its place.
//
// Safe from any thread: the connection is used only under the store's lock (lease()).
class SQLiteStore {
 public:
  // The kept store for the file, opened (and its directory made, mode 0700) when this process has
  // none for it yet, or when the file at the path was replaced or removed since. schema holds the
  // statements that create the store's tables when missing. A failure carries the reason.
  static Result<std::shared_ptr<SQLiteStore>> open(const std::filesystem::path& file,
                                                   const char* schema);

  // The connection, used while the lease lives; other threads wait for it.
  class Lease {
   public:
    SQLiteDatabase& database() { return database_; }
    SQLiteDatabase* operator->() { return &database_; }

   private:
    friend class SQLiteStore;
    Lease(std::mutex& mutex, SQLiteDatabase& database) : lock_(mutex), database_(database) {}
    std::unique_lock<std::mutex> lock_;
    SQLiteDatabase& database_;
  };
  Lease lease() { return Lease(mutex_, *database_); }

  const std::filesystem::path& file() const { return file_; }

  // Use open().
  SQLiteStore(std::filesystem::path file, std::unique_ptr<SQLiteDatabase> database, dev_t device,
              ino_t inode)
      : file_(std::move(file)), database_(std::move(database)), device_(device), inode_(inode) {}

 private:
  const std::filesystem::path file_;
  std::mutex mutex_;
  const std::unique_ptr<SQLiteDatabase> database_;  // used under mutex_
  const dev_t device_;
  const ino_t inode_;
};
