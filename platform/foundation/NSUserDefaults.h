#pragma once

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/NSObject.h"
#include "platform/foundation/NSString.h"

#include "platform/foundation/Result.h"

class SQLiteStore;

// A key-value store opened by suite name, shared by every process of this user that opens the
// same suite (an application and its widget). Each suite is a SQLite file in its own container:
//
//   $XDG_DATA_HOME/group-containers/<suite name>/preferences.sqlite
//
// The container is created with mode 0700 and must be a directory of this user's, not a link (one
// open to others is closed to them). A store file that is not a database is moved aside and a new
// store started (SQLiteStore).
//
// Values are text. A write goes to the file at once, in its own transaction, and is visible to
// every other object and process that reads the key afterwards; reads always ask the file, so a
// value written by another process is seen at the next read. A write that fails (the file is
// locked for longer than the busy timeout, the disk is full) is kept in this object, answered by
// its reads, and retried by synchronize(); it is lost when the object goes without a synchronize
// that succeeded. Writes kept by one object share one busy timeout: once they have waited it,
// synchronize() tries them again without waiting.
//
// Failures that the Foundation interface answers only as none or false (initWithSuiteName,
// synchronize) are logged, one line each with the reason.
//
// Safe to use from any thread. Objects of one suite share the process's one connection to its
// file (SQLiteStore) and are otherwise independent.
class NSUserDefaults final : public NSObject {
 public:
  // Opens the suite's store. None when the name is not a valid suite name or the store cannot be
  // opened. A valid name is 1 to 255 characters of letters, digits, ".", "-" and "_", beginning
  // with a letter or digit (so it can never name a path outside its container), and is neither
  // "NSGlobalDomain" nor the application's own bundle identifier, which name no shared suite.
  static std::shared_ptr<NSUserDefaults> initWithSuiteName(std::string_view suiteName);
  // The same, with the reason in place of none, and nothing logged.
  static Result<std::shared_ptr<NSUserDefaults>> openSuite(std::string_view suiteName);
  ~NSUserDefaults() override;

  // The value under the key as a reader in another process sees it, without creating the store,
  // its container or anything else: none when there is no store or no value. A failure with the
  // reason when the store is there but cannot be read. Nothing is logged.
  static Result<std::optional<std::string>> readWithoutCreating(std::string_view suiteName,
                                                                std::string_view key);

  // The file that holds the suite's store; none for a name that is not a valid suite name.
  static std::optional<std::filesystem::path> storePathForSuiteName(std::string_view suiteName);

  // Stores the value under the key, replacing what was there. A null value removes the key.
  // Only text values are kept: a value of any other kind is ignored.
  void setObject(const Id& value, std::string_view key);
  void removeObjectForKey(std::string_view key);
  // The value under the key; none when there is none (or it cannot be read).
  Id objectForKey(std::string_view key);
  std::shared_ptr<NSString> stringForKey(std::string_view key);
  // Retries the writes that failed. True when every write made through this object is in the
  // store file, durably; otherwise false, and the reason is logged.
  bool synchronize();

  const std::string& suiteName() const { return suiteName_; }

  // Use initWithSuiteName.
  NSUserDefaults(std::string suiteName, std::shared_ptr<SQLiteStore> store);

 private:
  // A value to store, or none to remove the key.
  using PendingValue = std::optional<std::string>;
  // Writes every unwritten entry in one transaction: all of them or none.
  Result<void> writeUnwrittenLocked();

  const std::string suiteName_;
  const std::shared_ptr<SQLiteStore> store_;
  std::mutex mutex_;
  std::map<std::string, PendingValue, std::less<>> unwritten_;  // guarded by mutex_
  // When the unwritten entries stop waiting for another connection's lock; guarded by mutex_.
  std::optional<std::chrono::steady_clock::time_point> unwrittenDeadline_;
};
