// The schema version on both backends: a database of the older server is
// brought up to date with its data kept; one of a newer server is refused and
// left as it is.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>

#include "storage/pg_connection.h"
#include "storage/repository.h"
#include "test_database.h"
#include "util/text.h"

namespace zserver::testing {
namespace {

// Opens databases whose schema is older or newer than the server's and checks what becomes of
// them. Most tests open a repository once to make a current database and fill it, close it at the
// end of a block, take tables and version back with raw SQL, and open it again, which runs the
// migration. Raw and Value carry the SQL in both dialects and choose by
// TestDatabases::OnPostgres(); they use a connection of their own, so they see what is really
// stored. The directory, the databases and db_ are made anew for each test.
class SchemaVersionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The random part of the name keeps test processes that run at the same time out of each
    // other's files.
    dir_ = std::filesystem::temp_directory_path() / ("zserver-schema-" + RandomHex(8));
    std::filesystem::create_directories(dir_);
    db_ = databases_.Make(dir_, "schema.db");
  }
  void TearDown() override {
    databases_.DropAll();
    std::error_code ignored;
    // Given an error_code, remove_all reports a failure there instead of throwing, so leftovers do
    // not fail a test.
    std::filesystem::remove_all(dir_, ignored);
  }
  // Runs SQL on the database behind the server's back.
  void Raw(const std::string& sqlite_sql, const std::string& postgres_sql) {
    if (TestDatabases::OnPostgres()) {
      auto conn = PgConnection::Connect(db_);
      ASSERT_TRUE(conn.ok()) << conn.error();
      Status done = conn.value()->Exec(postgres_sql);
      ASSERT_TRUE(done.ok()) << done.error();
      return;
    }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(db_.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    int rc = sqlite3_exec(db, sqlite_sql.c_str(), nullptr, nullptr, &error);
    // Copied before sqlite3_free releases it. On success the pointer is null, and freeing null
    // does nothing. The connection is closed before the ASSERT, since that may return.
    std::string message = error ? error : "";
    sqlite3_free(error);
    sqlite3_close(db);
    ASSERT_EQ(rc, SQLITE_OK) << message;
  }
  // The first value that SQL (per backend) returns, as text; empty when none.
  std::string Value(const std::string& sqlite_sql, const std::string& postgres_sql) {
    if (TestDatabases::OnPostgres()) {
      auto conn = PgConnection::Connect(db_);
      if (!conn.ok()) return "error: " + conn.error();
      PgStatement s(*conn.value(), postgres_sql);
      std::string value = s.Step() ? s.Text(0) : "";
      return s.failed() ? "error: " + s.error() : value;
    }
    sqlite3* db = nullptr;
    std::string value;
    if (sqlite3_open(db_.c_str(), &db) == SQLITE_OK) {
      sqlite3_stmt* stmt = nullptr;
      if (sqlite3_prepare_v2(db, sqlite_sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK &&
          sqlite3_step(stmt) == SQLITE_ROW && sqlite3_column_text(stmt, 0) != nullptr)
        value = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
      sqlite3_finalize(stmt);
    }
    // Called even when opening failed, because sqlite3_open usually hands out a handle then too,
    // and it has to be released.
    sqlite3_close(db);
    return value;
  }
  // SQLite counts matching rows and gives "1", while PostgreSQL gives the boolean as "t". The name
  // is put into the SQL as it is, so it must be a plain identifier.
  bool HasTable(const std::string& name) {
    return Value("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = '" + name + "'",
                 "SELECT to_regclass('" + name + "') IS NOT NULL") == (TestDatabases::OnPostgres() ? "t" : "1");
  }
  // On PostgreSQL to_regclass finds tables and indexes alike, so the query is the same as in
  // HasTable; on SQLite the type tells them apart.
  bool HasIndex(const std::string& name) {
    return Value("SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND name = '" + name + "'",
                 "SELECT to_regclass('" + name + "') IS NOT NULL") == (TestDatabases::OnPostgres() ? "t" : "1");
  }
  // SQLite keeps the number in the database file itself as user_version, PostgreSQL in a table, of
  // which the highest row counts.
  std::string StoredVersion() {
    return Value("PRAGMA user_version", "SELECT MAX(version) FROM zelvora_schema");
  }
  // The ASSERTs in work leave only work: the callback still returns true, and the test carries on
  // after the transaction.
  void Transact(Repository& repo, const std::function<void(Store&)>& work) {
    ASSERT_TRUE(repo.Transact([&](Store& store) {
      work(store);
      return true;
    }).ok());
  }
  std::filesystem::path dir_;
  TestDatabases databases_;
  // A file path on SQLite; on PostgreSQL, what PgConnection::Connect takes.
  std::string db_;
};

// The two backends start from different numbers: user_version is set to 0 on SQLite and the
// version row to 1 on PostgreSQL, yet the message must say "from schema version 1" for both.
// SQLite refuses to drop a column that an index uses, so its index goes first; PostgreSQL drops
// such an index along with the column.
TEST_F(SchemaVersionTest, ADatabaseOfTheOlderServerIsMigratedWithItsData) {
  {
    auto repo = OpenRepository(db_);
    ASSERT_TRUE(repo.ok()) << repo.error();
    Transact(*repo.value(), [](Store& store) {
      CompanyRecord fleet;
      fleet.type = "type0";
      fleet.name = "Old Fleet";
      ASSERT_TRUE(store.InsertCompany(fleet).ok());
      // The columns sent_at, taken_until and attempts are dropped below, so what they hold after
      // reopening comes from the migration and not from this insert.
      OutboxMessage old{0, "2025-01-01 10:00:00", "email", "a@example.com", "Code", "1234"};
      ASSERT_TRUE(store.InsertOutbox(old).ok());
    });
  }
  // Back to the tables of the first version, as the older server left them.
  Raw("DROP INDEX outbox_pending; ALTER TABLE outbox DROP COLUMN sent_at; "
      "ALTER TABLE outbox DROP COLUMN taken_until; ALTER TABLE outbox DROP COLUMN attempts; "
      "DROP TABLE counters; DROP TABLE contact_changes; PRAGMA user_version = 0;",
      "ALTER TABLE outbox DROP COLUMN sent_at; ALTER TABLE outbox DROP COLUMN taken_until; "
      "ALTER TABLE outbox DROP COLUMN attempts; DROP TABLE counters; DROP TABLE contact_changes; "
      "UPDATE zelvora_schema SET version = 1;");
  ::testing::internal::CaptureStderr();
  auto repo = OpenRepository(db_);
  // Ends the capture before the ASSERTs, so a failing one does not leave stderr redirected.
  const std::string said = ::testing::internal::GetCapturedStderr();
  ASSERT_TRUE(repo.ok()) << repo.error();
  // The line names the database it migrated: its file, or its name on the server.
  const std::string name = TestDatabases::OnPostgres() ? Value("", "SELECT current_database()") : db_;
  EXPECT_NE(said.find("the database " + name + " was migrated from schema version 1 to " +
                      std::to_string(kSchemaVersion) + "\n"),
            std::string::npos) << said;
  Transact(*repo.value(), [](Store& store) {
    auto companies = store.ListCompanies();
    ASSERT_TRUE(companies.ok());
    // A new database already holds one company, so the added fleet is the second.
    ASSERT_EQ(companies.value().size(), 2u);
    EXPECT_EQ(companies.value()[1].name, "Old Fleet");
    // The older server handed its e-mails over itself: none is sent again.
    auto pending = store.TakeOutbox("email", 0, 300, 10);
    ASSERT_TRUE(pending.ok()) << pending.error();
    EXPECT_TRUE(pending.value().empty());
    auto outbox = store.ListOutbox(0);
    ASSERT_TRUE(outbox.ok());
    // The message is still in the table. Without this check, an empty taking would also fit a
    // message lost in the migration.
    EXPECT_EQ(outbox.value().size(), 1u);
    // The tables of the later versions are there.
    auto counted = store.AddToCounter("login-user:x", 1, 100, 60);
    ASSERT_TRUE(counted.ok()) << counted.error();
    // The first addition of 1 comes back as 1: the counters table was made again and holds nothing
    // yet under this key.
    EXPECT_EQ(counted.value(), 1);
  });
}

// Made or opened at the current version, a database is not migrated.
TEST_F(SchemaVersionTest, ANewOrCurrentDatabaseSaysNothingOfAMigration) {
  // The first round makes the database and the second finds it at the current version; neither may
  // report a migration.
  for (int opening = 0; opening < 2; ++opening) {
    ::testing::internal::CaptureStderr();
    auto repo = OpenRepository(db_);
    const std::string said = ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(repo.ok()) << repo.error();
    EXPECT_EQ(said.find("migrated"), std::string::npos) << "opening " << opening << ": " << said;
  }
}

TEST_F(SchemaVersionTest, ADatabaseOfVersion3LosesTheUnusedLoginTablesAndKeepsItsData) {
  {
    auto repo = OpenRepository(db_);
    ASSERT_TRUE(repo.ok()) << repo.error();
    Transact(*repo.value(), [](Store& store) {
      CompanyRecord fleet;
      fleet.type = "type0";
      fleet.name = "Fleet Three";
      ASSERT_TRUE(store.InsertCompany(fleet).ok());
      // Uses the same key as the rows put into the login tables below, so the check at the end
      // also shows that those rows do not mix with the counter.
      ASSERT_TRUE(store.AddToCounter("login-user:x", 2, 100, 600).ok());
    });
  }
  EXPECT_EQ(StoredVersion(), std::to_string(kSchemaVersion));
  // A new database never has these tables, so they must be made by hand before their removal can
  // be tested.
  EXPECT_FALSE(HasTable("login_failures"));
  EXPECT_FALSE(HasTable("login_blocks"));
  // The tables as the server of version 3 left them, with rows in them.
  const std::string tables =
      "CREATE TABLE login_failures (key TEXT NOT NULL, at BIGINT NOT NULL); "
      "CREATE INDEX login_failures_by_key ON login_failures(key, at); "
      "CREATE TABLE login_blocks (key TEXT PRIMARY KEY, blocked_until BIGINT NOT NULL); "
      "INSERT INTO login_failures VALUES ('login-user:x', 90); "
      "INSERT INTO login_blocks VALUES ('login-user:x', 500); ";
  // The statements that make the tables are valid in both dialects; only the way of setting the
  // version differs.
  Raw(tables + "PRAGMA user_version = 3;", tables + "UPDATE zelvora_schema SET version = 3;");
  // Confirms the setup: if the tables had not been made, finding them gone after the migration
  // would prove nothing.
  ASSERT_TRUE(HasTable("login_failures"));
  ASSERT_TRUE(HasTable("login_blocks"));
  auto repo = OpenRepository(db_);
  ASSERT_TRUE(repo.ok()) << repo.error();
  EXPECT_EQ(StoredVersion(), std::to_string(kSchemaVersion));
  EXPECT_FALSE(HasTable("login_failures"));
  EXPECT_FALSE(HasTable("login_blocks"));
  Transact(*repo.value(), [](Store& store) {
    auto companies = store.ListCompanies();
    ASSERT_TRUE(companies.ok());
    ASSERT_EQ(companies.value().size(), 2u);
    EXPECT_EQ(companies.value()[1].name, "Fleet Three");
    auto counted = store.CounterValue("login-user:x", 200);
    ASSERT_TRUE(counted.ok()) << counted.error();
    // The 2 added at time 100 still count at 200. The row in login_failures neither raised the
    // number nor took the counter with it.
    EXPECT_EQ(counted.value(), 2);
  });
}

TEST_F(SchemaVersionTest, ADatabaseOfVersion4FindsACompanysProductsByPlateThroughOneIndex) {
  {
    auto repo = OpenRepository(db_);
    ASSERT_TRUE(repo.ok()) << repo.error();
    Transact(*repo.value(), [](Store& store) {
      CompanyRecord fleet;
      fleet.type = "type0";
      fleet.name = "Fleet Four";
      auto id = store.InsertCompany(fleet);
      ASSERT_TRUE(id.ok());
      // The default product is there to be looked up by company and plate once the index has been
      // replaced.
      ProductRecord def;
      def.company_id = id.value();
      def.plate = kDefaultPlate;
      ASSERT_TRUE(store.InsertProduct(def).ok());
    });
  }
  EXPECT_TRUE(HasIndex("products_by_company_plate"));
  // The index on company_id and plate also serves searches by company_id alone, since that is its
  // first column, so the narrower one has no place beside it.
  EXPECT_FALSE(HasIndex("products_by_company"));
  // The index as the server of version 4 left it.
  Raw("DROP INDEX products_by_company_plate; CREATE INDEX products_by_company ON products(company_id); "
      "PRAGMA user_version = 4;",
      "DROP INDEX products_by_company_plate; CREATE INDEX products_by_company ON products(company_id); "
      "UPDATE zelvora_schema SET version = 4;");
  // Shows that the older state was really set up, as the new index was there until the raw SQL
  // ran.
  ASSERT_FALSE(HasIndex("products_by_company_plate"));
  auto repo = OpenRepository(db_);
  ASSERT_TRUE(repo.ok()) << repo.error();
  EXPECT_EQ(StoredVersion(), std::to_string(kSchemaVersion));
  EXPECT_TRUE(HasIndex("products_by_company_plate"));
  EXPECT_FALSE(HasIndex("products_by_company"));
  Transact(*repo.value(), [](Store& store) {
    auto companies = store.ListCompanies();
    ASSERT_TRUE(companies.ok());
    ASSERT_FALSE(companies.value().empty());
    // The fleet was added last and is expected at the end of the list; its default product must be
    // found with the new index in place.
    auto def = store.DefaultProductOf(companies.value().back().id);
    ASSERT_TRUE(def.ok()) << def.error();
    EXPECT_TRUE(def.value().has_value());
  });
}

TEST_F(SchemaVersionTest, ADatabaseOfVersion5GetsTheTableOfEachDevicesLastWrite) {
  {
    auto repo = OpenRepository(db_);
    ASSERT_TRUE(repo.ok()) << repo.error();
    Transact(*repo.value(), [](Store& store) {
      CompanyRecord fleet;
      fleet.type = "type0";
      fleet.name = "Fleet Five";
      ASSERT_TRUE(store.InsertCompany(fleet).ok());
    });
  }
  // The tables as the server of version 5 left them.
  Raw("DROP TABLE write_replies; PRAGMA user_version = 5;",
      "DROP TABLE write_replies; UPDATE zelvora_schema SET version = 5;");
  ASSERT_FALSE(HasTable("write_replies"));
  auto repo = OpenRepository(db_);
  ASSERT_TRUE(repo.ok()) << repo.error();
  EXPECT_EQ(StoredVersion(), std::to_string(kSchemaVersion));
  EXPECT_TRUE(HasTable("write_replies"));
  // Dropping the table took its indexes with it, so the migration has to make this one as well.
  EXPECT_TRUE(HasIndex("write_replies_by_age"));
  Transact(*repo.value(), [](Store& store) {
    auto companies = store.ListCompanies();
    ASSERT_TRUE(companies.ok());
    EXPECT_EQ(companies.value().back().name, "Fleet Five");
    // Two replies that differ only in the id in their bodies, so that the body tells which one was
    // kept.
    const KeptReply first{200, "application/json", "{\"code\":\"OK\",\"id\":\"1\"}", "OK"};
    const KeptReply second{200, "application/json", "{\"code\":\"OK\",\"id\":\"2\"}", "OK"};
    ASSERT_TRUE(store.PutWriteReply("device", "save", 1000, first).ok());
    // The reply was stored at 1000 and is asked for from 900 on, so it is recent enough.
    auto kept = store.FindRecentWriteReply("device", "save", 900);
    ASSERT_TRUE(kept.ok()) << kept.error();
    ASSERT_TRUE(kept.value());
    EXPECT_EQ(kept.value()->body, first.body);
    // The same reply asked for from 1001 on is one second too old. That gives an empty value, not
    // an error.
    auto stale = store.FindRecentWriteReply("device", "save", 1001);
    ASSERT_TRUE(stale.ok());
    EXPECT_FALSE(stale.value());
    // The device's next write takes the place of its last one.
    ASSERT_TRUE(store.PutWriteReply("device", "delete", 1010, second).ok());
    // Asked with the limit of 900 that found it before, so age is not the reason it is missing:
    // the device's one place now holds the "delete" reply.
    auto gone = store.FindRecentWriteReply("device", "save", 900);
    ASSERT_TRUE(gone.ok());
    EXPECT_FALSE(gone.value());
    auto replaced = store.FindRecentWriteReply("device", "delete", 900);
    ASSERT_TRUE(replaced.ok());
    ASSERT_TRUE(replaced.value());
    EXPECT_EQ(replaced.value()->body, second.body);
  });
}

TEST_F(SchemaVersionTest, ADatabaseOfVersion6CountsItsWashesIntoTheKeptTotals) {
  // Declared outside the blocks because the ids are needed again after the database is reopened.
  int64_t washed = 0, unwashed = 0;
  // Builds a complete wash from the two values that matter here, the product and the date. Company
  // 1 stands as both owner and provider.
  auto wash = [](int64_t product, const std::string& date) {
    ServiceRecord w;
    w.product_id = product;
    w.owner_company_id = 1;
    w.provider_company_id = 1;
    w.provider_name = "Zelvora";
    w.plate = "1234567";
    w.servicetype = w.producttype = "1";
    w.inputtype = "manu";
    w.creationdate = date;
    return w;
  };
  {
    auto repo = OpenRepository(db_);
    ASSERT_TRUE(repo.ok()) << repo.error();
    Transact(*repo.value(), [&](Store& store) {
      ProductRecord p;
      p.company_id = 1;
      p.plate = "1234567";
      washed = store.InsertProduct(p).value();
      p.plate = "7654321";
      unwashed = store.InsertProduct(p).value();
      // The latest is not the last recorded.
      for (const char* date : {"2029-12-30 10:00:00", "2030-03-15 09:00:00", "2030-03-01 08:00:00"})
        ASSERT_TRUE(store.InsertService(wash(washed, date)).ok());
    });
  }
  // The tables as the server of version 6 left them: washes, and no totals.
  Raw("DROP TRIGGER services_counted; DROP TABLE product_washes; PRAGMA user_version = 6;",
      "DROP TRIGGER services_counted ON services; DROP FUNCTION count_product_wash(); "
      "DROP TABLE product_washes; UPDATE zelvora_schema SET version = 6;");
  // Without the table the totals can only come from the three washes in services, which is what
  // the migration has to count.
  ASSERT_FALSE(HasTable("product_washes"));
  auto repo = OpenRepository(db_);
  ASSERT_TRUE(repo.ok()) << repo.error();
  EXPECT_EQ(StoredVersion(), std::to_string(kSchemaVersion));
  EXPECT_TRUE(HasTable("product_washes"));
  Transact(*repo.value(), [&](Store& store) {
    auto march = store.WashesOfProduct(washed, "2030-03-01 00:00:00", "2030-04-01 00:00:00");
    ASSERT_TRUE(march.ok()) << march.error();
    EXPECT_EQ(march.value().total, 3);
    // The 15th and the 1st of March fall in the range and 30 December 2029 does not: three in all,
    // two in range.
    EXPECT_EQ(march.value().in_range, 2);
    EXPECT_EQ(march.value().last, "2030-03-15 09:00:00");
    auto none = store.WashesOfProduct(unwashed, "2030-03-01 00:00:00", "2030-04-01 00:00:00");
    ASSERT_TRUE(none.ok()) << none.error();
    // A product without washes gives zeros and an empty date, not an error.
    EXPECT_EQ(none.value().total, 0);
    EXPECT_EQ(none.value().in_range, 0);
    EXPECT_EQ(none.value().last, "");
    // Washes recorded after the migration add to the counted ones.
    ASSERT_TRUE(store.InsertService(wash(washed, "2030-03-20 12:00:00")).ok());
    // The first wash of a product that had no totals, dated in February: it must count in the
    // total of 1 but not in the March range.
    ASSERT_TRUE(store.InsertService(wash(unwashed, "2030-02-01 12:00:00")).ok());
    auto after = store.WashesOfProduct(washed, "2030-03-01 00:00:00", "2030-04-01 00:00:00");
    ASSERT_TRUE(after.ok()) << after.error();
    // The three counted by the migration and the new one; in the range there are now the 1st, the
    // 15th and the 20th.
    EXPECT_EQ(after.value().total, 4);
    EXPECT_EQ(after.value().in_range, 3);
    EXPECT_EQ(after.value().last, "2030-03-20 12:00:00");
    auto first = store.WashesOfProduct(unwashed, "2030-03-01 00:00:00", "2030-04-01 00:00:00");
    ASSERT_TRUE(first.ok()) << first.error();
    EXPECT_EQ(first.value().total, 1);
    EXPECT_EQ(first.value().in_range, 0);
    EXPECT_EQ(first.value().last, "2030-02-01 12:00:00");
  });
  // A process of the older server still running on the database records a
  // wash as it always did; it is counted as well.
  const std::string older_wash =
      "INSERT INTO services (product_id, owner_company_id, provider_company_id, provider_name, plate, "
      "servicetype, producttype, inputtype, creationdate) VALUES (" + std::to_string(washed) +
      ", 1, 1, 'Zelvora', '1234567', '1', '1', 'manu', '2030-03-25 07:00:00');";
  // Bypasses the Store, with the repository still open. The count must therefore be kept in the
  // database itself, whoever inserts the row.
  Raw(older_wash, older_wash);
  Transact(*repo.value(), [&](Store& store) {
    auto counted = store.WashesOfProduct(washed, "2030-03-01 00:00:00", "2030-04-01 00:00:00");
    ASSERT_TRUE(counted.ok()) << counted.error();
    // Three washes from the migration, one through the Store and this one make five; four of them
    // are in March.
    EXPECT_EQ(counted.value().total, 5);
    EXPECT_EQ(counted.value().in_range, 4);
    EXPECT_EQ(counted.value().last, "2030-03-25 07:00:00");
  });
}

// The products table as the servers up to version 7 made it, with the rows
// of the present one: a deleted product's id could be given out again.
const std::string kProductsOfVersion7 =
    "CREATE TABLE products_before (id INTEGER PRIMARY KEY, "
    "company_id INTEGER NOT NULL REFERENCES companies(id), plate TEXT NOT NULL, "
    "category TEXT NOT NULL DEFAULT '', servicetype TEXT NOT NULL DEFAULT '0', "
    "producttype TEXT NOT NULL DEFAULT '0', period TEXT NOT NULL DEFAULT '0', "
    "maxservices TEXT NOT NULL DEFAULT '0', email TEXT NOT NULL DEFAULT '', "
    "phonenr TEXT NOT NULL DEFAULT '', service1 INTEGER NOT NULL DEFAULT 0, "
    "service2 INTEGER NOT NULL DEFAULT 0, service3 INTEGER NOT NULL DEFAULT 0, "
    "service4 INTEGER NOT NULL DEFAULT 0, platetype TEXT NOT NULL DEFAULT '', "
    "gift_left INTEGER NOT NULL DEFAULT 0, gift_text TEXT NOT NULL DEFAULT '', "
    "valid TEXT NOT NULL DEFAULT '1'); "
    "INSERT INTO products_before SELECT * FROM products; DROP TABLE products; "
    "ALTER TABLE products_before RENAME TO products; "
    "DELETE FROM sqlite_sequence WHERE name = 'products'; "
    "CREATE INDEX products_by_plate ON products(plate); "
    "CREATE INDEX products_by_company_plate ON products(company_id, plate); ";

// A version to go back to. On SQLite the products table is first made again with a plain INTEGER
// PRIMARY KEY, which gives a new row the highest present id plus one. On PostgreSQL that table is
// left alone, so its text only has to undo the rest.
struct OlderVersion {
  const char* name;
  std::string sqlite_sql;    // after kProductsOfVersion7
  std::string postgres_sql;
};

// Makes GoogleTest print the version's name instead of the bytes of the struct.
void PrintTo(const OlderVersion& version, std::ostream* out) { *out << version.name; }

class OlderProductIdsTest : public SchemaVersionTest, public ::testing::WithParamInterface<OlderVersion> {};

// Washes and a count of messages stay behind under deleted products; no new
// product takes such an id, after the migration as well.
TEST_P(OlderProductIdsTest, ADeletedProductsIdIsNeverGivenAgain) {
  // If the first product gets id 5, the others get 6 and 7. With both deleted, a plain key would
  // hand out 6 again, and the new product would inherit the wash recorded under it.
  int64_t kept = 0, washed = 0, messaged = 0;
  {
    auto repo = OpenRepository(db_);
    ASSERT_TRUE(repo.ok()) << repo.error();
    Transact(*repo.value(), [&](Store& store) {
      ProductRecord p;
      p.company_id = 1;
      p.plate = "1111111";
      p.maxservices = "3";
      p.phonenr = "0501234567";
      kept = store.InsertProduct(p).value();
      p.plate = "2222222";
      washed = store.InsertProduct(p).value();
      p.plate = "3333333";
      messaged = store.InsertProduct(p).value();
      ServiceRecord w;
      w.product_id = washed;
      w.owner_company_id = w.provider_company_id = 1;
      w.provider_name = "Zelvora";
      w.plate = "2222222";
      w.servicetype = w.producttype = "1";
      w.inputtype = "manu";
      w.creationdate = "2030-03-01 08:00:00";
      ASSERT_TRUE(store.InsertService(w).ok());
      // This counter is the one trace that the third product leaves, and its id is the highest.
      // The very large last argument keeps the count from running out during the test.
      ASSERT_TRUE(store.AddToCounter("messages:" + std::to_string(messaged), 1, 1000, 1LL << 40).ok());
      ASSERT_TRUE(store.DeleteProduct(washed).ok());
      ASSERT_TRUE(store.DeleteProduct(messaged).ok());
    });
  }
  // On SQLite this also removes the row of sqlite_sequence, where the highest id given out is
  // remembered, so after it the used ids can be learnt only from what the deleted products left
  // behind.
  Raw(kProductsOfVersion7 + GetParam().sqlite_sql, GetParam().postgres_sql);
  if (!TestDatabases::OnPostgres())
    ASSERT_EQ(Value("SELECT sql LIKE '%AUTOINCREMENT%' FROM sqlite_master WHERE name = 'products'", ""), "0");
  auto repo = OpenRepository(db_);
  ASSERT_TRUE(repo.ok()) << repo.error();
  EXPECT_EQ(StoredVersion(), std::to_string(kSchemaVersion));
  Transact(*repo.value(), [&](Store& store) {
    auto all = store.ListProducts();
    ASSERT_TRUE(all.ok()) << all.error();
    // The product that was not deleted must come through the remaking of the table with its id and
    // fields unchanged.
    ASSERT_EQ(all.value().size(), 1u);
    const ProductRecord& still = all.value().front();
    EXPECT_EQ(still.id, kept);
    EXPECT_EQ(still.plate, "1111111");
    EXPECT_EQ(still.maxservices, "3");
    EXPECT_EQ(still.phonenr, "0501234567");
    auto left_behind = store.WashesOfProduct(washed, "2030-01-01 00:00:00", "2031-01-01 00:00:00");
    ASSERT_TRUE(left_behind.ok()) << left_behind.error();
    // The wash is still counted under the id of its deleted product, also where the totals
    // themselves had to be made again.
    EXPECT_EQ(left_behind.value().total, 1);
    ProductRecord next;
    next.company_id = 1;
    next.plate = "4444444";
    auto first = store.InsertProduct(next);
    ASSERT_TRUE(first.ok()) << first.error();
    // Above the id known only from the message counter, and so above the washed one too.
    EXPECT_GT(first.value(), messaged);
    // The newest deleted, the next one is past it too.
    ASSERT_TRUE(store.DeleteProduct(first.value()).ok());
    auto second = store.InsertProduct(next);
    ASSERT_TRUE(second.ok()) << second.error();
    // A key that took the highest present id plus one would give the same id a second time here.
    EXPECT_GT(second.value(), first.value());
  });
}

// From version 7 only the products table is behind; from version 6 the totals of washes are
// missing as well, so both steps must work one after the other on the same data.
INSTANTIATE_TEST_SUITE_P(
    Versions, OlderProductIdsTest,
    ::testing::Values(
        OlderVersion{"Version7", "PRAGMA user_version = 7;", "UPDATE zelvora_schema SET version = 7;"},
        OlderVersion{"Version6",
                     "DROP TRIGGER services_counted; DROP TABLE product_washes; PRAGMA user_version = 6;",
                     "DROP TRIGGER services_counted ON services; DROP FUNCTION count_product_wash(); "
                     "DROP TABLE product_washes; UPDATE zelvora_schema SET version = 6;"}),
    [](const auto& info) { return std::string(info.param.name); });

// Rows written while references went unchecked are taken along as they are;
// a column the server does not know would be lost, so that database is
// refused and left as it is. Only SQLite makes the table anew.
// A message waiting for delivery in a database of version 8 is taken again,
// but no more than kOutboxAttempts times, each taking counted in its row.
TEST_F(SchemaVersionTest, ADatabaseOfVersion8CountsTheTakingsOfEachMessage) {
  {
    auto repo = OpenRepository(db_);
    ASSERT_TRUE(repo.ok()) << repo.error();
    Transact(*repo.value(), [](Store& store) {
      // The final true marks the message as waiting for delivery, unlike the message in the test
      // of the oldest version.
      OutboxMessage waiting{0, "2030-01-01 10:00:00", "email", "w@example.com", "Code", "5678", true};
      ASSERT_TRUE(store.InsertOutbox(waiting).ok());
    });
  }
  Raw("ALTER TABLE outbox DROP COLUMN attempts; PRAGMA user_version = 8;",
      "ALTER TABLE outbox DROP COLUMN attempts; UPDATE zelvora_schema SET version = 8;");
  auto repo = OpenRepository(db_);
  ASSERT_TRUE(repo.ok()) << repo.error();
  EXPECT_EQ(StoredVersion(), std::to_string(kSchemaVersion));
  // Goes two rounds past the limit, to show that the message stays out of reach and is not just
  // skipped once.
  for (int64_t attempt = 1; attempt <= kOutboxAttempts + 2; ++attempt) {
    SCOPED_TRACE(attempt);
    Transact(*repo.value(), [&](Store& store) {
      // Each taking runs out before the next.
      auto taken = store.TakeOutbox("email", attempt * 1000, attempt * 1000 + 300, 10);
      ASSERT_TRUE(taken.ok()) << taken.error();
      if (attempt > kOutboxAttempts) {
        EXPECT_TRUE(taken.value().empty()) << "taken once too often";
        // Leaves only the lambda; the loop goes on to the next attempt.
        return;
      }
      ASSERT_EQ(taken.value().size(), 1u);
      EXPECT_EQ(taken.value()[0].body, "5678");
      // The count starts at 0 after the migration, so the first taking reads 1.
      EXPECT_EQ(taken.value()[0].attempts, attempt);
    });
  }
  Transact(*repo.value(), [](Store& store) {
    auto outbox = store.ListOutbox(0);
    ASSERT_TRUE(outbox.ok());
    ASSERT_EQ(outbox.value().size(), 1u);
    // The two takings in vain left the count at the limit, and the message is kept in the table.
    EXPECT_EQ(outbox.value()[0].attempts, kOutboxAttempts);
  });
}

TEST_F(SchemaVersionTest, ProductsAreMadeAnewWithEveryRowOrNotAtAll) {
  if (TestDatabases::OnPostgres()) GTEST_SKIP() << "the products table is kept as it is";
  { ASSERT_TRUE(OpenRepository(db_).ok()); }
  // The raw connection checks no references: a product of a company the
  // database lacks.
  Raw(kProductsOfVersion7 + "INSERT INTO products (id, company_id, plate) VALUES (40, 999, '5555555'); "
      "PRAGMA user_version = 7;", "");
  {
    auto repo = OpenRepository(db_);
    // The product of the missing company 999 must not stop the migration, although the table made
    // anew refers to companies again.
    ASSERT_TRUE(repo.ok()) << repo.error();
  }
  EXPECT_EQ(StoredVersion(), std::to_string(kSchemaVersion));
  EXPECT_EQ(Value("SELECT plate FROM products WHERE id = 40 AND company_id = 999", ""), "5555555");

  // The first half left the database migrated, so the table is taken back to version 7 once more,
  // this time with a column that the server does not know.
  Raw(kProductsOfVersion7 + "ALTER TABLE products ADD COLUMN colour TEXT NOT NULL DEFAULT ''; "
      "UPDATE products SET colour = 'red' WHERE id = 40; PRAGMA user_version = 7;", "");
  auto refused = OpenRepository(db_);
  ASSERT_FALSE(refused.ok());
  // The error names the step that failed and the column in the way, so an operator can tell what
  // to look at.
  EXPECT_NE(refused.error().find("schema version 8"), std::string::npos) << refused.error();
  EXPECT_NE(refused.error().find("(colour)"), std::string::npos) << refused.error();
  // The version, the value in the extra column and the number of tables together show that nothing
  // of the failed step stayed behind.
  EXPECT_EQ(StoredVersion(), "7");
  EXPECT_EQ(Value("SELECT colour FROM products WHERE id = 40", ""), "red");
  // One table only: neither a half-made copy nor a renamed one is left. The table product_washes
  // does not match the pattern, as it has an underscore where "products" has its s.
  EXPECT_EQ(Value("SELECT COUNT(*) FROM sqlite_master WHERE name LIKE 'products%' AND type = 'table'", ""), "1");
}

TEST_F(SchemaVersionTest, ADatabaseOfANewerServerIsRefusedAndLeftAsItIs) {
  {
    auto repo = OpenRepository(db_);
    ASSERT_TRUE(repo.ok()) << repo.error();
  }
  // Only the number is changed and the tables stay current, so the refusal rests on the version
  // alone.
  Raw("PRAGMA user_version = 99;", "UPDATE zelvora_schema SET version = 99;");
  auto refused = OpenRepository(db_);
  ASSERT_FALSE(refused.ok());
  EXPECT_NE(refused.error().find("newer server (schema version 99"), std::string::npos)
      << refused.error();
  // Still the newer server's: opening again is refused the same way.
  EXPECT_FALSE(OpenRepository(db_).ok());
  // Neither of the two refused openings wrote the server's own version over the newer one.
  EXPECT_EQ(StoredVersion(), "99");
}

}  // namespace
}  // namespace zserver::testing
