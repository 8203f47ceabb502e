/*
 * Records and reads each application's widget reload requests in a SQLite table.
 * reloadAllTimelines opens the store with kSchema, so the table is created if needed, then upserts
 * the main bundle's row: it raises the count and stamps the time in milliseconds. timelineReloads
 * opens a read-only connection of its own and reads that row back. A missing file, table or row
 * counts as zero reloads. Both methods key the row by the main bundle's identifier.
 */
#include "platform/widgetkit/WidgetCenter.h"

#include "platform/foundation/NSBundle.h"
#include "platform/foundation/NSLog.h"
#include "platform/foundation/NoDestructor.h"
#include "platform/foundation/SQLiteDatabase.h"
#include "platform/foundation/SQLiteStatement.h"
#include "platform/foundation/SQLiteStore.h"
#include "platform/foundation/XDGDirectories.h"

namespace {

// One row per bundle identifier. WITHOUT ROWID keys the row by the identifier alone.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS reloads ("
    "bundle_identifier TEXT PRIMARY KEY NOT NULL, "
    "reload_count INTEGER NOT NULL, "
    "last_reload_ms INTEGER NOT NULL) WITHOUT ROWID";

std::int64_t millisecondsSinceEpoch(std::chrono::system_clock::time_point time) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count();
}

// The database does the increment, so writers in separate processes each add one. The first
// request inserts count 1; the next one for the same identifier updates the row to 2. If
// preparing, either bind or running fails, the result carries the database's last error.
Result<void> recordReload(SQLiteDatabase& database) {
  SQLiteStatement record(
      database.handle(),
      "INSERT INTO reloads (bundle_identifier, reload_count, last_reload_ms) "
      "VALUES (?1, 1, ?2) ON CONFLICT (bundle_identifier) DO UPDATE SET "
      "reload_count = reload_count + 1, last_reload_ms = excluded.last_reload_ms");
  if (record.valid() && record.bind(1, NSBundle::mainBundle()->bundleIdentifier()) &&
      record.bind(2, millisecondsSinceEpoch(std::chrono::system_clock::now())) && record.run()) {
    return {};
  }
  return Failure{database.lastError()};
}

}  // namespace

std::shared_ptr<WidgetCenter> WidgetCenter::sharedCenter() {
  // Never destroyed: the module queue may reload timelines while the process ends.
  static const NoDestructor<std::shared_ptr<WidgetCenter>> center(std::make_shared<WidgetCenter>());
  return *center;
}

std::filesystem::path WidgetCenter::storePath() {
  return xdg::dataHome() / "widget-center" / "timelines.sqlite";
}

void WidgetCenter::reloadAllTimelines() {
  auto store = SQLiteStore::open(storePath(), kSchema);
  // A failed open is carried as a failure too, so both paths end in the same single log line.
  auto recorded =
      store ? recordReload((*store)->lease().database()) : Result<void>(store.failure());
  if (!recorded) NSLog("WidgetCenter: the reload is not recorded: " + recorded.reason());
}

Result<WidgetCenter::TimelineReloads> WidgetCenter::timelineReloads() const {
  const auto path = storePath();
  std::error_code error;
  // std::filesystem::exists with an error_code returns false when the check itself fails. A
  // missing or unreachable file therefore reads as no reloads, and nothing is created.
  if (!std::filesystem::exists(path, error)) return TimelineReloads{};
  // Read-only access means that reading never creates the store.
  auto database = SQLiteDatabase::open(path, SQLiteDatabase::Access::readOnly);
  if (!database) return database.failure();
  SQLiteStatement select(
      (*database)->handle(),
      "SELECT reload_count, last_reload_ms FROM reloads WHERE bundle_identifier = ?1");
  // Preparing fails both when the table is absent and for other errors. If the probe query also
  // fails, the table is taken as missing. Otherwise the failure of the first statement is
  // reported.
  if (!select.valid()) {
    // A store made but not yet given its table holds no reload.
    if (!(*database)->execute("SELECT 1 FROM reloads LIMIT 0")) return TimelineReloads{};
    return Failure{(*database)->lastError()};
  }
  if (!select.bind(1, NSBundle::mainBundle()->bundleIdentifier())) {
    return Failure{(*database)->lastError()};
  }
  switch (select.step()) {
    // No row means this bundle has never asked for a reload.
    case SQLiteStatement::Step::done:
      return TimelineReloads{};
    case SQLiteStatement::Step::failed:
      return Failure{(*database)->lastError()};
    case SQLiteStatement::Step::row:
      break;
  }
  // The stored milliseconds since the epoch become a time point again. For example, 1500 gives 1.5
  // seconds past the epoch.
  return TimelineReloads{.count = select.columnInt64(0),
                         .lastReload = std::chrono::system_clock::time_point(
                             std::chrono::milliseconds(select.columnInt64(1)))};
}
