#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

// A prepared statement whose outside values are bound as parameters ("?1", "?2"), never written
// into the SQL text. Used on the thread of its connection, and destroyed before the connection.
class SQLiteStatement {
 public:
  // Prepares the SQL; valid() answers false when it could not be.
  SQLiteStatement(sqlite3* connection, const char* sql);
  ~SQLiteStatement();
  SQLiteStatement(const SQLiteStatement&) = delete;
  SQLiteStatement& operator=(const SQLiteStatement&) = delete;

  bool valid() const { return statement_ != nullptr; }

  // Bind by 1-based parameter index; the text is copied. False when the binding fails.
  bool bind(int index, std::string_view text);
  bool bind(int index, std::int64_t number);

  enum class Step { row, done, failed };
  // Runs the statement to its next row.
  Step step();
  // Runs it to the end, for statements that answer no rows. True when it finished without error.
  bool run() { return step() == Step::done; }

  // Columns of the current row, by 0-based index. Text keeps any embedded NUL bytes.
  std::string columnText(int index) const;
  std::int64_t columnInt64(int index) const;
  bool columnIsNull(int index) const;

 private:
  sqlite3_stmt* statement_ = nullptr;
};
