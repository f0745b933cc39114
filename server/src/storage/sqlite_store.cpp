// The SQL store, made for SQLite.
#include "storage/sqlite_store.h"

#include "storage/sql_store_accounts.inl"
#include "storage/sql_store_delivery.inl"
#include "storage/sql_store_guards.inl"
#include "storage/sql_store_misc.inl"
#include "storage/sql_store_products.inl"
// After the readers of companies and products that it shares.
#include "storage/sql_store_lookup.inl"

namespace zserver {
template class SqlStore<SqliteSql>;
}  // namespace zserver
