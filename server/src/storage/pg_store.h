// The Store of the PostgreSQL backend: the SQL store on the pooled connection
// that holds the request's transaction, whose prepared statements it reuses.
#pragma once

#include "storage/pg_connection.h"
#include "storage/sql_store.h"

namespace zserver {

// Creates the tables and the administrator company when missing, migrates
// the tables of an older server, and refuses a database of a newer one. Safe
// when several processes open the same database at once.
Status CreatePostgresSchema(PgConnection& conn);

// What the SQL store takes from PostgreSQL.
struct PgSql {
  using Connection = PgConnection;
  using Statement = PgStatement;
  // Transactions run side by side: a row is kept from other writers by its lock.
  static constexpr const char* kLockRows = " FOR UPDATE";
  // Replies that another recording is removing are left to it.
  static constexpr const char* kPruneServiceReplies =
      "DELETE FROM service_replies WHERE ctid IN (SELECT ctid FROM service_replies "
      "WHERE at < ? ORDER BY at LIMIT 16 FOR UPDATE SKIP LOCKED)";
  static constexpr const char* kPruneWriteReplies =
      "DELETE FROM write_replies WHERE ctid IN (SELECT ctid FROM write_replies "
      "WHERE at < ? ORDER BY at LIMIT 16 FOR UPDATE SKIP LOCKED)";
  // Each statement is a round trip to the server: the lookup of a plate is
  // read in one.
  static constexpr bool kLookupInOneQuery = true;
};

using PgStore = SqlStore<PgSql>;
extern template class SqlStore<PgSql>;

}  // namespace zserver
