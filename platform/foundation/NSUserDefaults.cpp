#include "platform/foundation/NSUserDefaults.h"

#include <sys/stat.h>

#include "platform/foundation/NSBundle.h"
#include "platform/foundation/SQLiteDatabase.h"
#include "platform/foundation/SQLiteStatement.h"
#include "platform/foundation/XDGDirectories.h"

namespace {

constexpr std::size_t kMaximumSuiteNameLength = 255;

bool isLetterOrDigit(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool isValidSuiteName(std::string_view name) {
  if (name.empty() || name.size() > kMaximumSuiteNameLength || !isLetterOrDigit(name.front())) {
    return false;
  }
  for (char c : name) {
    if (!isLetterOrDigit(c) && c != '.' && c != '-' && c != '_') return false;
  }
  return name != "NSGlobalDomain" && name != NSBundle::mainBundle()->bundleIdentifier();
}

bool createSchema(SQLiteDatabase& database) {
  return database.execute(
      "CREATE TABLE IF NOT EXISTS preferences ("
      "key TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL) WITHOUT ROWID");
}

// Keeps one idle connection to each store file that this process has opened, for the life of the
// process. While any connection is open, SQLite keeps the log's shared index; were every
// connection closed between writes (one store object per write), the next one would rebuild the
// index from the whole log and forget what had already been copied into the database, so the log
// would never start over and every commit would copy all of it again. The idle connection never
// reads or writes; a store file replaced at the same path gets a connection of its own.
void keepLogIndexAlive(const std::filesystem::path& path) {
  struct stat file {};
  if (lstat(path.c_str(), &file) != 0) return;
  struct Kept {
    dev_t device = 0;
    ino_t inode = 0;
    std::unique_ptr<SQLiteDatabase> connection;
  };
  static std::mutex mutex;
  // Never destroyed: other threads may open stores while the process exits.
  static auto* kept = new std::map<std::string, Kept, std::less<>>();
  std::lock_guard lock(mutex);
  Kept& entry = (*kept)[path.string()];
  // The kept connection holds its file open, so its inode cannot be reused by another file.
  if (entry.connection && entry.device == file.st_dev && entry.inode == file.st_ino) return;
  entry = {file.st_dev, file.st_ino, SQLiteDatabase::open(path)};
}

}  // namespace

std::optional<std::filesystem::path> NSUserDefaults::storePathForSuiteName(
    std::string_view suiteName) {
  if (!isValidSuiteName(suiteName)) return std::nullopt;
  return xdg::dataHome() / "group-containers" / suiteName / "preferences.sqlite";
}

std::shared_ptr<NSUserDefaults> NSUserDefaults::initWithSuiteName(std::string_view suiteName) {
  auto path = storePathForSuiteName(suiteName);
  if (!path || !xdg::ensurePrivateDirectory(path->parent_path())) return nullptr;
  auto database = SQLiteDatabase::open(*path);
  if (!database || !createSchema(*database)) return nullptr;
  keepLogIndexAlive(*path);
  return std::make_shared<NSUserDefaults>(std::string(suiteName), std::move(database));
}

NSUserDefaults::NSUserDefaults(std::string suiteName, std::unique_ptr<SQLiteDatabase> database)
    : suiteName_(std::move(suiteName)), database_(std::move(database)) {}

NSUserDefaults::~NSUserDefaults() = default;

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
  if (writeAllLocked(unwritten_)) unwritten_.clear();
}

void NSUserDefaults::removeObjectForKey(std::string_view key) { setObject(nullptr, key); }

Id NSUserDefaults::objectForKey(std::string_view key) { return stringForKey(key); }

std::shared_ptr<NSString> NSUserDefaults::stringForKey(std::string_view key) {
  std::lock_guard lock(mutex_);
  if (auto it = unwritten_.find(key); it != unwritten_.end()) {
    return it->second ? NSString::make(*it->second) : nullptr;
  }
  SQLiteStatement select(database_->handle(), "SELECT value FROM preferences WHERE key = ?1");
  if (!select.valid() || !select.bind(1, key)) return nullptr;
  if (select.step() != SQLiteStatement::Step::row || select.columnIsNull(0)) return nullptr;
  return NSString::make(select.columnText(0));
}

bool NSUserDefaults::synchronize() {
  std::lock_guard lock(mutex_);
  if (unwritten_.empty()) return true;
  if (!writeAllLocked(unwritten_)) return false;
  unwritten_.clear();
  return true;
}

bool NSUserDefaults::writeAllLocked(
    const std::map<std::string, PendingValue, std::less<>>& values) {
  // IMMEDIATE takes the write lock at once (waiting up to the busy timeout), so the transaction
  // cannot fail half-way for want of it.
  if (!database_->execute("BEGIN IMMEDIATE")) return false;
  bool written = true;
  for (const auto& [key, value] : values) {
    written = writeEntryLocked(key, value);
    if (!written) break;
  }
  if (written && database_->execute("COMMIT")) return true;
  database_->execute("ROLLBACK");
  return false;
}

bool NSUserDefaults::writeEntryLocked(std::string_view key, const PendingValue& value) {
  if (value) {
    SQLiteStatement upsert(database_->handle(),
                           "INSERT INTO preferences (key, value) VALUES (?1, ?2) "
                           "ON CONFLICT (key) DO UPDATE SET value = excluded.value");
    return upsert.valid() && upsert.bind(1, key) && upsert.bind(2, *value) && upsert.run();
  }
  SQLiteStatement remove(database_->handle(), "DELETE FROM preferences WHERE key = ?1");
  return remove.valid() && remove.bind(1, key) && remove.run();
}
