/*
 * Keeps each suite's text preferences as key-value rows in one SQLite table, at a path built from
 * a validated suite name. setObject queues each change in unwritten_ under mutex_ and flushes the
 * whole queue at once through writeUnwrittenLocked in one IMMEDIATE transaction. Entries stay
 * queued until a flush commits, and reads answer from the queue before asking the store.
 * synchronize repeats the flush and reports. readWithoutCreating opens an existing file read-only
 * and never creates one.
 */
#include "platform/foundation/NSUserDefaults.h"

#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSLog.h"
#include "platform/foundation/SQLiteBusyWait.h"
#include "platform/foundation/SQLiteDatabase.h"
#include "platform/foundation/SQLiteStatement.h"
#include "platform/foundation/SQLiteStore.h"
#include "platform/foundation/XDGDirectories.h"

namespace {

constexpr std::size_t kMaximumSuiteNameLength = 255;

bool isLetterOrDigit(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// Only letters, digits, '.', '-' and '_' are allowed, and the first character must be a letter or
// digit. So a valid name has no '/' and cannot be "." or "..", and it stays one directory below
// group-containers.
bool isValidSuiteName(std::string_view name) {
  if (name.empty() || name.size() > kMaximumSuiteNameLength || !isLetterOrDigit(name.front())) {
    return false;
  }
  for (char c : name) {
    if (!isLetterOrDigit(c) && c != '.' && c != '-' && c != '_') return false;
  }
  return name != "NSGlobalDomain" && name != NSBundle::mainBundle()->bundleIdentifier();
}

// The primary key allows one row per key, which the upsert below depends on.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS preferences ("
    "key TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL) WITHOUT ROWID";

// A value inserts or replaces the row, and no value deletes it.
Result<void> writeEntry(SQLiteDatabase& database, std::string_view key,
                        const std::optional<std::string>& value) {
  bool written = false;
  if (value) {
    SQLiteStatement upsert(database.handle(),
                           "INSERT INTO preferences (key, value) VALUES (?1, ?2) "
                           "ON CONFLICT (key) DO UPDATE SET value = excluded.value");
    // Each step runs only when the step before succeeded. Any failure is reported with the
    // database's last error.
    written = upsert.valid() && upsert.bind(1, key) && upsert.bind(2, *value) && upsert.run();
  } else {
    SQLiteStatement remove(database.handle(), "DELETE FROM preferences WHERE key = ?1");
    written = remove.valid() && remove.bind(1, key) && remove.run();
  }
  if (written) return {};
  return Failure{database.lastError()};
}

}  // namespace

std::optional<std::filesystem::path> NSUserDefaults::storePathForSuiteName(
    std::string_view suiteName) {
  if (!isValidSuiteName(suiteName)) return std::nullopt;
  // Example: "group.app" gives <data home>/group-containers/group.app/preferences.sqlite.
  return xdg::dataHome() / "group-containers" / suiteName / "preferences.sqlite";
}

Result<std::shared_ptr<NSUserDefaults>> NSUserDefaults::openSuite(std::string_view suiteName) {
  auto path = storePathForSuiteName(suiteName);
  if (!path) return Failure{"\"" + std::string(suiteName) + "\" is not a valid suite name"};
  auto store = SQLiteStore::open(*path, kSchema);
  if (!store) return store.failure();
  return std::make_shared<NSUserDefaults>(std::string(suiteName), std::move(*store));
}

// Same as openSuite, but it logs the reason and answers null.
std::shared_ptr<NSUserDefaults> NSUserDefaults::initWithSuiteName(std::string_view suiteName) {
  auto opened = openSuite(suiteName);
  if (opened) return *opened;
  NSLog("NSUserDefaults: cannot open the suite " + std::string(suiteName) + ": " + opened.reason());
  return nullptr;
}

Result<std::optional<std::string>> NSUserDefaults::readWithoutCreating(std::string_view suiteName,
                                                                       std::string_view key) {
  auto path = storePathForSuiteName(suiteName);
  if (!path) return Failure{"\"" + std::string(suiteName) + "\" is not a valid suite name"};
  std::error_code error;
  // No file means no value. An error while checking also counts as no file.
  if (!std::filesystem::exists(*path, error)) return std::optional<std::string>();
  // Read-only, so this reader never creates or changes the store.
  auto database = SQLiteDatabase::open(*path, SQLiteDatabase::Access::readOnly);
  if (!database) return database.failure();
  SQLiteStatement select((*database)->handle(), "SELECT value FROM preferences WHERE key = ?1");
  // A store made but not yet given its table holds no value.
  if (!select.valid()) {
    // If the probe fails, the table is missing and there is no value. If it succeeds, the table
    // exists, so the failed prepare is reported.
    if (!(*database)->execute("SELECT 1 FROM preferences LIMIT 0")) {
      return std::optional<std::string>();
    }
    return Failure{(*database)->lastError()};
  }
  if (!select.bind(1, key)) return Failure{(*database)->lastError()};
  switch (select.step()) {
    case SQLiteStatement::Step::row:
      return std::optional<std::string>(select.columnText(0));
    case SQLiteStatement::Step::done:
      return std::optional<std::string>();
    case SQLiteStatement::Step::failed:
      break;
  }
  return Failure{(*database)->lastError()};
}

NSUserDefaults::NSUserDefaults(std::string suiteName, std::shared_ptr<SQLiteStore> store)
    : suiteName_(std::move(suiteName)), store_(std::move(store)) {}

NSUserDefaults::~NSUserDefaults() = default;

// A null value leaves pending empty, which means removal. A non-string value returns before the
// lock is taken, so the queue is left as it was.
void NSUserDefaults::setObject(const Id& value, std::string_view key) {
  PendingValue pending;
  if (value) {
    auto text = std::dynamic_pointer_cast<NSString>(value);
    if (!text) return;
    pending = text->value();
  }
  std::lock_guard lock(mutex_);
  // Earlier failed writes go with this one, so the store never ends up with an older value of a
  // key after a newer one.
  unwritten_.insert_or_assign(std::string(key), std::move(pending));
  // A failure is kept for synchronize(), which tries again and says why.
  (void)writeUnwrittenLocked();
}

void NSUserDefaults::removeObjectForKey(std::string_view key) { setObject(nullptr, key); }

Id NSUserDefaults::objectForKey(std::string_view key) { return stringForKey(key); }

std::shared_ptr<NSString> NSUserDefaults::stringForKey(std::string_view key) {
  std::lock_guard lock(mutex_);
  // The transparent comparator lets the string_view search without making a string. A queued
  // removal answers null even when the store still holds a value.
  if (auto it = unwritten_.find(key); it != unwritten_.end()) {
    return it->second ? NSString::make(*it->second) : nullptr;
  }
  auto connection = store_->lease();
  SQLiteStatement select(connection->handle(), "SELECT value FROM preferences WHERE key = ?1");
  if (!select.valid() || !select.bind(1, key)) return nullptr;
  // No row, or a NULL column, answers null.
  if (select.step() != SQLiteStatement::Step::row || select.columnIsNull(0)) return nullptr;
  return NSString::make(select.columnText(0));
}

bool NSUserDefaults::synchronize() {
  std::lock_guard lock(mutex_);
  // With nothing queued, the answer is true and the file is not touched.
  if (unwritten_.empty()) return true;
  auto written = writeUnwrittenLocked();
  if (written) return true;
  NSLog("NSUserDefaults: cannot store into the suite " + suiteName_ + ": " + written.reason());
  return false;
}

// The caller must hold mutex_.
Result<void> NSUserDefaults::writeUnwrittenLocked() {
  if (unwritten_.empty()) return {};
  // One busy timeout for the unwritten entries, however many times they are tried: a write that
  // has waited it once is tried again without waiting.
  if (!unwrittenDeadline_) {
    // The deadline is set only on the first attempt and kept through failed ones. Example: with
    // timeout T, a flush at t0 waits until t0+T at most. A synchronize after that passes a
    // deadline already past, so it does not wait.
    unwrittenDeadline_ = SQLiteBusyWait::current().now() +
                         std::chrono::milliseconds(SQLiteDatabase::kBusyTimeoutMilliseconds);
  }
  auto connection = store_->lease();
  SQLiteDatabase& database = connection.database();
  // The connection is leased from the shared store. The deadline is cleared again afterwards, so
  // later users of that connection do not inherit it.
  database.setBusyDeadline(unwrittenDeadline_);
  auto written = [&]() -> Result<void> {
    // IMMEDIATE takes the write lock at once (waiting up to the deadline), so the transaction
    // cannot fail half-way for want of it.
    if (auto begun = database.execute("BEGIN IMMEDIATE"); !begun) return begun;
    for (const auto& [key, value] : unwritten_) {
      if (auto entry = writeEntry(database, key, value); !entry) {
        (void)database.execute("ROLLBACK");
        return entry;
      }
    }
    if (auto committed = database.execute("COMMIT"); !committed) {
      (void)database.execute("ROLLBACK");
      return committed;
    }
    return {};
  }();
  database.setBusyDeadline(std::nullopt);
  // The queue and its deadline are cleared only after a commit. A failed flush keeps both, so the
  // shared timeout keeps running.
  if (written) {
    unwritten_.clear();
    unwrittenDeadline_.reset();
  }
  return written;
}
