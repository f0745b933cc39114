// A thin RAII wrapper over one prepared SQLite statement. Values are always
// bound as parameters, never pasted into the SQL text. Made from a
// SqliteConnection, it borrows the connection's prepared statement for the
// text and hands it back reset; made from a bare handle, it prepares its own.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <string_view>

namespace zserver {

class SqliteConnection;

class SqliteStatement {
 public:
  SqliteStatement(sqlite3* db, std::string_view sql);
  SqliteStatement(SqliteConnection& connection, std::string_view sql);
  ~SqliteStatement();
  SqliteStatement(const SqliteStatement&) = delete;
  SqliteStatement& operator=(const SqliteStatement&) = delete;

  // Parameters are numbered from 1, as in SQLite.
  SqliteStatement& Bind(int index, int64_t value);
  SqliteStatement& Bind(int index, double value);
  SqliteStatement& Bind(int index, const std::string& value);
  SqliteStatement& BindNull(int index);

  // True while a row is available; false at the end or on an error
  // (see failed()).
  bool Step();
  // Runs a statement that returns no rows; false on an error.
  bool Run();

  int64_t Int(int column) const;
  double Double(int column) const;
  std::string Text(int column) const;
  bool IsNull(int column) const;

  bool failed() const { return failed_; }
  std::string error() const { return error_; }

 private:
  void Fail(const char* what);

  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
  bool* lent_ = nullptr;  // the cache's in-use mark of a borrowed statement
  bool failed_ = false;
  std::string error_;
};

}  // namespace zserver
