#pragma once

#include <filesystem>
#include <memory>

#include "platform/foundation/SQLiteDatabase.h"

namespace talvorin::test {

// Makes every write to an NSUserDefaults store file fail, as a full disk would, while the object
// lives (or until end()): another connection adds triggers that abort each change.
class FailingStoreWrites {
 public:
  explicit FailingStoreWrites(const std::filesystem::path& store) {
    auto opened = SQLiteDatabase::open(store);
    if (!opened) return;
    database_ = std::move(*opened);
    (void)database_->execute(
        "CREATE TRIGGER refuse_insert BEFORE INSERT ON preferences "
        "BEGIN SELECT RAISE(ABORT, 'refused'); END;"
        "CREATE TRIGGER refuse_update BEFORE UPDATE ON preferences "
        "BEGIN SELECT RAISE(ABORT, 'refused'); END;"
        "CREATE TRIGGER refuse_delete BEFORE DELETE ON preferences "
        "BEGIN SELECT RAISE(ABORT, 'refused'); END;");
  }
  ~FailingStoreWrites() { end(); }
  FailingStoreWrites(const FailingStoreWrites&) = delete;
  FailingStoreWrites& operator=(const FailingStoreWrites&) = delete;

  bool active() const { return database_ != nullptr; }
  void end() {
    if (!database_) return;
    (void)database_->execute(
        "DROP TRIGGER IF EXISTS refuse_insert; DROP TRIGGER IF EXISTS refuse_update; "
        "DROP TRIGGER IF EXISTS refuse_delete;");
    database_.reset();
  }

 private:
  std::unique_ptr<SQLiteDatabase> database_;
};

}  // namespace talvorin::test
