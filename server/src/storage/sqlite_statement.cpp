/*
 * Prepares a statement or borrows a cached one, binds its parameters, steps through its rows and
 * gives it back on destruction. The first error is kept in failed_ and error_, and after it Bind
 * and Step do nothing. Callers can therefore chain the binds and check once, after Step or Run.
 */
#include "storage/sqlite_statement.h"

#include "storage/repository.h"
#include "storage/sqlite_connection.h"

namespace zserver {

SqliteStatement::SqliteStatement(sqlite3* db, std::string_view sql) : db_(db) {
  if (sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &stmt_, nullptr) !=
      SQLITE_OK) {
    Fail("prepare");
  }
}

// Borrows the cached statement for `sql` if it is free. The connection must outlive this object,
// because lent_ points into its cache.
SqliteStatement::SqliteStatement(SqliteConnection& connection, std::string_view sql)
    : db_(connection.db_) {
  auto found = connection.statements_.find(sql);
  if (found != connection.statements_.end() && !found->second.in_use) {
    stmt_ = found->second.stmt;
    lent_ = &found->second.in_use;
    *lent_ = true;
    return;
  }
  // Not prepared yet, or already lent (the same query nested in itself): a
  // statement of its own, kept for later use only in the first case.
  if (sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &stmt_, nullptr) !=
      SQLITE_OK) {
    // The authorizer made this prepare fail. Setting failed_ first makes the Fail call below
    // return early, so this message is kept.
    if (connection.write_refused()) {
      failed_ = true;
      error_ = kWriteInReadTransaction;
    }
    Fail("prepare");
    return;
  }
  if (found == connection.statements_.end()) {
    // References to unordered_map elements survive a rehash, so lent_ stays valid as more queries
    // are cached.
    auto& cached = connection.statements_[std::string(sql)];
    cached.stmt = stmt_;
    cached.in_use = true;
    lent_ = &cached.in_use;
  }
}

SqliteStatement::~SqliteStatement() {
  // The statement is not in the cache, so it is destroyed here; after a failed prepare stmt_ is
  // null, which SQLite accepts.
  if (lent_ == nullptr) {
    sqlite3_finalize(stmt_);
    return;
  }
  // The reset ends a query that was not read to its end. It keeps bound values, so they are
  // cleared separately and cannot leak into the next use.
  sqlite3_reset(stmt_);
  sqlite3_clear_bindings(stmt_);
  *lent_ = false;
}

void SqliteStatement::Fail(const char* what) {
  if (failed_) return;
  failed_ = true;
  error_ = std::string("sqlite ") + what + ": " + sqlite3_errmsg(db_);
}

SqliteStatement& SqliteStatement::Bind(int index, int64_t value) {
  if (!failed_ && sqlite3_bind_int64(stmt_, index, value) != SQLITE_OK) Fail("bind");
  return *this;
}

SqliteStatement& SqliteStatement::Bind(int index, double value) {
  if (!failed_ && sqlite3_bind_double(stmt_, index, value) != SQLITE_OK) Fail("bind");
  return *this;
}

SqliteStatement& SqliteStatement::Bind(int index, const std::string& value) {
  // SQLITE_TRANSIENT makes SQLite copy the text, so `value` may be a temporary.
  if (!failed_ && sqlite3_bind_text(stmt_, index, value.data(), static_cast<int>(value.size()),
                                    SQLITE_TRANSIENT) != SQLITE_OK)
    Fail("bind");
  return *this;
}

SqliteStatement& SqliteStatement::BindNull(int index) {
  if (!failed_ && sqlite3_bind_null(stmt_, index) != SQLITE_OK) Fail("bind");
  return *this;
}

bool SqliteStatement::Step() {
  if (failed_) return false;
  int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc != SQLITE_DONE) Fail("step");
  return false;
}

bool SqliteStatement::Run() {
  while (Step()) {
  }
  return !failed_;
}

int64_t SqliteStatement::Int(int column) const { return sqlite3_column_int64(stmt_, column); }

double SqliteStatement::Double(int column) const { return sqlite3_column_double(stmt_, column); }

std::string SqliteStatement::Text(int column) const {
  const unsigned char* text = sqlite3_column_text(stmt_, column);
  // NULL becomes an empty string; IsNull tells them apart. The byte count is asked for after the
  // text, since fetching the text may convert the value.
  if (text == nullptr) return {};
  return std::string(reinterpret_cast<const char*>(text),
                     static_cast<size_t>(sqlite3_column_bytes(stmt_, column)));
}

bool SqliteStatement::IsNull(int column) const {
  return sqlite3_column_type(stmt_, column) == SQLITE_NULL;
}

}  // namespace zserver
