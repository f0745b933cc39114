// The Store of the SQLite backend: the SQL store on the connection that the
// repository holds for the transaction, whose prepared statements it reuses.
#pragma once

#include <sqlite3.h>

#include "storage/sql_store.h"
#include "storage/sqlite_connection.h"
#include "storage/sqlite_statement.h"

namespace zserver {

// Creates the tables and the administrator company when missing, migrates
// the tables of an older server, and refuses a database of a newer one.
Status CreateSqliteSchema(sqlite3* db);

// What the SQL store takes from SQLite.
struct SqliteSql {
  using Connection = SqliteConnection;
  using Statement = SqliteStatement;
  // The writers take turns on one connection: every row they read is kept.
  static constexpr const char* kLockRows = "";
  static constexpr const char* kPruneServiceReplies =
      "DELETE FROM service_replies WHERE rowid IN (SELECT rowid FROM service_replies "
      "WHERE at < ? ORDER BY at LIMIT 16)";
  static constexpr const char* kPruneWriteReplies =
      "DELETE FROM write_replies WHERE rowid IN (SELECT rowid FROM write_replies "
      "WHERE at < ? ORDER BY at LIMIT 16)";
  // A statement costs no round trip: the lookup of a plate is read in small
  // ones (this SQL has no lateral joins either).
  static constexpr bool kLookupInOneQuery = false;
};

using SqliteStore = SqlStore<SqliteSql>;
extern template class SqlStore<SqliteSql>;

}  // namespace zserver
