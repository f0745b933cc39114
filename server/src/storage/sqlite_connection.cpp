/*
 * Opens a SQLite handle, sets it up for its mode and keeps it until the destructor closes it. Exec
 * goes through SqliteStatement, which looks in statements_ before it prepares anything. On a
 * read-only connection SQLite calls Authorize while a statement is prepared, and a denied write
 * leaves write_refused_ set until a caller clears it.
 */
#include "storage/sqlite_connection.h"

#include "storage/sqlite_statement.h"

namespace zserver {

Result<std::unique_ptr<SqliteConnection>> SqliteConnection::Open(const std::string& path,
                                                                 Mode mode) {
  sqlite3* db = nullptr;
  // Each connection is used by one thread at a time: SQLite's own per-call
  // mutex would only add cost.
  int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX;
  if (mode == Mode::kReadWrite) flags |= SQLITE_OPEN_CREATE;
  if (sqlite3_open_v2(path.c_str(), &db, flags, nullptr) != SQLITE_OK) {
    // SQLite leaves the handle null only when it could not allocate one. The message belongs to
    // the handle, so it is copied before the close.
    std::string error = db ? sqlite3_errmsg(db) : "out of memory";
    sqlite3_close(db);
    return Error{"cannot open the database " + path + ": " + error};
  }
  std::unique_ptr<SqliteConnection> connection(new SqliteConnection(db, mode));
  sqlite3_busy_timeout(db, 5000);
  const char* pragmas = mode == Mode::kReadWrite
                            ? "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; "
                              "PRAGMA foreign_keys=ON;"
                            : "PRAGMA query_only=ON;";
  if (sqlite3_exec(db, pragmas, nullptr, nullptr, nullptr) != SQLITE_OK)
    return Error{"cannot set up the database " + path + ": " + sqlite3_errmsg(db)};
  // The connection lives on the heap, so this pointer stays valid when the unique_ptr is moved to
  // the caller.
  if (mode == Mode::kReadOnly) sqlite3_set_authorizer(db, &SqliteConnection::Authorize, connection.get());
  return connection;
}

SqliteConnection::~SqliteConnection() {
  // sqlite3_close refuses to close a handle that still has prepared statements.
  for (auto& [sql, cached] : statements_) sqlite3_finalize(cached.stmt);
  sqlite3_close(db_);
}

int SqliteConnection::Authorize(void* self, int action, const char*, const char*, const char*,
                                const char*) {
  if (action == SQLITE_INSERT || action == SQLITE_UPDATE || action == SQLITE_DELETE) {
    static_cast<SqliteConnection*>(self)->write_refused_ = true;
    return SQLITE_DENY;
  }
  return SQLITE_OK;
}

bool SqliteConnection::Exec(std::string_view sql) {
  SqliteStatement statement(*this, sql);
  return statement.Run();
}

std::string SqliteConnection::LastError(const char* what) const {
  return std::string("sqlite ") + what + ": " + sqlite3_errmsg(db_);
}

}  // namespace zserver
