/*
 * Wraps one prepared statement: the constructor prepares it and leaves a null handle when that
 * fails, and binding, stepping and column reads go straight to SQLite, with its result codes
 * turned into booleans or the three-way Step.
 */
#include "platform/foundation/SQLiteStatement.h"

#include <sqlite3.h>

SQLiteStatement::SQLiteStatement(sqlite3* connection, const char* sql) {
  if (sqlite3_prepare_v2(connection, sql, -1, &statement_, nullptr) != SQLITE_OK) {
    sqlite3_finalize(statement_);
    statement_ = nullptr;
  }
}

SQLiteStatement::~SQLiteStatement() { sqlite3_finalize(statement_); }

bool SQLiteStatement::bind(int index, std::string_view text) {
  // A zero-length text needs a non-null pointer, or SQLite binds NULL instead of "".
  const char* data = text.empty() ? "" : text.data();
  return sqlite3_bind_text64(statement_, index, data, text.size(), SQLITE_TRANSIENT, SQLITE_UTF8) ==
         SQLITE_OK;
}

bool SQLiteStatement::bind(int index, std::int64_t number) {
  return sqlite3_bind_int64(statement_, index, number) == SQLITE_OK;
}

SQLiteStatement::Step SQLiteStatement::step() {
  // Any code other than ROW or DONE counts as failed, busy after the busy handler gave up
  // included; the reason stays on the connection.
  switch (sqlite3_step(statement_)) {
    case SQLITE_ROW:
      return Step::row;
    case SQLITE_DONE:
      return Step::done;
    default:
      return Step::failed;
  }
}

std::string SQLiteStatement::columnText(int index) const {
  // Read as a blob rather than text, so the stored bytes come back unchanged, embedded NULs
  // included; a NULL column and an empty value both give an empty string.
  const auto* text = sqlite3_column_blob(statement_, index);
  const int size = sqlite3_column_bytes(statement_, index);
  if (text == nullptr || size <= 0) return {};
  return std::string(static_cast<const char*>(text), static_cast<std::size_t>(size));
}

std::int64_t SQLiteStatement::columnInt64(int index) const {
  return sqlite3_column_int64(statement_, index);
}

bool SQLiteStatement::columnIsNull(int index) const {
  return sqlite3_column_type(statement_, index) == SQLITE_NULL;
}
