/*
 * Gives a test the address of a database of its own: a file path in the given folder, or the
 * PostgreSQL base address with a new schema as its search path. Make notes each schema it creates,
 * and DropAll, which the destructor also runs, drops them over a fresh connection.
 */
#include "test_database.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "storage/pg_connection.h"
#include "util/text.h"

namespace zserver::testing {
namespace {

std::string PostgresBase() {
  const char* base = std::getenv("ZELVORA_TEST_POSTGRES");
  return base ? std::string(base) : std::string();
}

}  // namespace

bool TestDatabases::OnPostgres() { return !PostgresBase().empty(); }

std::string TestDatabases::Make(const std::filesystem::path& dir, const std::string& name) {
  if (!OnPostgres()) return (dir / name).string();
  std::string schema = "zt_" + RandomHex(8);
  auto conn = PgConnection::Connect(PostgresBase());
  EXPECT_TRUE(conn.ok()) << conn.error();
  if (!conn) return PostgresBase();
  Status made = conn.value()->Exec("CREATE SCHEMA " + schema, "create a test schema");
  EXPECT_TRUE(made.ok()) << made.error();
  schemas_.push_back(schema);
  std::string base = PostgresBase();
  // %3D is an escaped '=', so the session option reads -csearch_path=zt_...; a base that already
  // has a query is extended with '&'.
  return base + (base.find('?') == std::string::npos ? "?" : "&") +
         "options=-csearch_path%3D" + schema;
}

void TestDatabases::DropAll() {
  if (schemas_.empty()) return;
  auto conn = PgConnection::Connect(PostgresBase());
  if (!conn) return;
  (void)conn.value()->Exec("SET client_min_messages = warning", "quiet");
  for (const std::string& schema : schemas_)
    (void)conn.value()->Exec("DROP SCHEMA IF EXISTS " + schema + " CASCADE", "drop a test schema");
  schemas_.clear();
}

}  // namespace zserver::testing
