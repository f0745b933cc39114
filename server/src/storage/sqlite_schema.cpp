#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <string_view>

#include "storage/sqlite_statement.h"
#include "storage/sqlite_store.h"

namespace zserver {
namespace {

// The tables as the first server made them (schema version 1); later versions
// are steps from there, so that a new and an old database end up alike.
constexpr const char* kSchema = R"SQL(
CREATE TABLE IF NOT EXISTS companies (
  id INTEGER PRIMARY KEY,
  type TEXT NOT NULL,
  name TEXT NOT NULL,
  displayname TEXT NOT NULL DEFAULT '',
  phonenumber TEXT NOT NULL DEFAULT '',
  alphanum TEXT NOT NULL DEFAULT '0',
  restriction TEXT NOT NULL DEFAULT '0',
  canseestats TEXT NOT NULL DEFAULT '1',
  parameters TEXT NOT NULL DEFAULT '',
  periodlimitator TEXT NOT NULL DEFAULT '4',
  valid TEXT NOT NULL DEFAULT '1',
  invalidhours TEXT NOT NULL DEFAULT '12',
  invalidphotohours TEXT NOT NULL DEFAULT '1',
  sms_day TEXT NOT NULL DEFAULT ''
);
CREATE TABLE IF NOT EXISTS users (
  id INTEGER PRIMARY KEY,
  username TEXT NOT NULL UNIQUE,
  password_hash TEXT NOT NULL,
  company_id INTEGER REFERENCES companies(id),
  role TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS sessions (
  finger TEXT PRIMARY KEY,
  user_id INTEGER NOT NULL REFERENCES users(id),
  login_at INTEGER NOT NULL,
  last_seen INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS products (
  id INTEGER PRIMARY KEY,
  company_id INTEGER NOT NULL REFERENCES companies(id),
  plate TEXT NOT NULL,
  category TEXT NOT NULL DEFAULT '',
  servicetype TEXT NOT NULL DEFAULT '0',
  producttype TEXT NOT NULL DEFAULT '0',
  period TEXT NOT NULL DEFAULT '0',
  maxservices TEXT NOT NULL DEFAULT '0',
  email TEXT NOT NULL DEFAULT '',
  phonenr TEXT NOT NULL DEFAULT '',
  service1 INTEGER NOT NULL DEFAULT 0,
  service2 INTEGER NOT NULL DEFAULT 0,
  service3 INTEGER NOT NULL DEFAULT 0,
  service4 INTEGER NOT NULL DEFAULT 0,
  platetype TEXT NOT NULL DEFAULT '',
  gift_left INTEGER NOT NULL DEFAULT 0,
  gift_text TEXT NOT NULL DEFAULT '',
  valid TEXT NOT NULL DEFAULT '1'
);
CREATE INDEX IF NOT EXISTS products_by_plate ON products(plate);
CREATE INDEX IF NOT EXISTS products_by_company ON products(company_id);
CREATE TABLE IF NOT EXISTS services (
  id INTEGER PRIMARY KEY,
  product_id INTEGER NOT NULL,
  owner_company_id INTEGER NOT NULL,
  provider_company_id INTEGER NOT NULL,
  provider_name TEXT NOT NULL,
  plate TEXT NOT NULL,
  servicetype TEXT NOT NULL,
  producttype TEXT NOT NULL,
  inputtype TEXT NOT NULL,
  creationdate TEXT NOT NULL,
  gift INTEGER NOT NULL DEFAULT 0,
  price REAL NOT NULL DEFAULT 0
);
CREATE INDEX IF NOT EXISTS services_by_product ON services(product_id, creationdate);
CREATE INDEX IF NOT EXISTS services_by_owner ON services(owner_company_id, creationdate);
CREATE INDEX IF NOT EXISTS services_by_provider ON services(provider_company_id, creationdate);
CREATE TABLE IF NOT EXISTS service_replies (
  finger TEXT NOT NULL,
  product_id INTEGER NOT NULL,
  at INTEGER NOT NULL,
  reply TEXT NOT NULL,
  PRIMARY KEY (finger, product_id)
);
CREATE INDEX IF NOT EXISTS service_replies_by_age ON service_replies(at);
CREATE TABLE IF NOT EXISTS validation_codes (
  product_id INTEGER NOT NULL,
  purpose TEXT NOT NULL,
  payload TEXT NOT NULL DEFAULT '',
  code_hash TEXT NOT NULL,
  expires_at INTEGER NOT NULL,
  tries_left INTEGER NOT NULL,
  PRIMARY KEY (product_id, purpose)
);
CREATE TABLE IF NOT EXISTS outbox (
  id INTEGER PRIMARY KEY,
  created TEXT NOT NULL,
  channel TEXT NOT NULL,
  recipient TEXT NOT NULL,
  subject TEXT NOT NULL DEFAULT '',
  body TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS settings (
  key TEXT PRIMARY KEY,
  value TEXT NOT NULL
);
INSERT OR IGNORE INTO companies (id, type, name, displayname)
  VALUES (1, 'type1', 'Zelvora', 'Zelvora');
)SQL";

// Version 2: e-mails are taken from the outbox by one sender at a time, and
// failed logins are counted in the database. Messages of an older server were
// handed over (or not) by it: none of them is delivered again.
constexpr const char* kVersion2 = R"SQL(
ALTER TABLE outbox ADD COLUMN sent_at INTEGER NOT NULL DEFAULT -1;
ALTER TABLE outbox ADD COLUMN taken_until INTEGER NOT NULL DEFAULT 0;
CREATE INDEX outbox_pending ON outbox(sent_at, channel);
CREATE TABLE login_failures (
  key TEXT NOT NULL,
  at INTEGER NOT NULL
);
CREATE INDEX login_failures_by_key ON login_failures(key, at);
CREATE INDEX login_failures_by_age ON login_failures(at);
CREATE TABLE login_blocks (
  key TEXT PRIMARY KEY,
  blocked_until INTEGER NOT NULL
);
)SQL";

// Version 3: event counters of the abuse limits, and contact changes that
// wait for their confirmation link. Codes are kept as sent (in "code_hash"),
// so that a live one can be sent again; the digests of an older server cannot
// be, and they live minutes: they are dropped.
constexpr const char* kVersion3 = R"SQL(
DELETE FROM validation_codes;
CREATE TABLE counters (
  key TEXT PRIMARY KEY,
  count INTEGER NOT NULL,
  ends_at INTEGER NOT NULL
);
CREATE INDEX counters_by_end ON counters(ends_at);
CREATE TABLE contact_changes (
  token_digest TEXT PRIMARY KEY,
  product_id INTEGER NOT NULL,
  field TEXT NOT NULL,
  value TEXT NOT NULL,
  expires_at INTEGER NOT NULL
);
)SQL";

// Version 4: the failed logins of version 2 are counted in the counters of
// version 3; their own tables go. The repeat guard's old replies are found by
// their age (a database of the first version may lack that index).
constexpr const char* kVersion4 = R"SQL(
DROP TABLE IF EXISTS login_failures;
DROP TABLE IF EXISTS login_blocks;
CREATE INDEX IF NOT EXISTS service_replies_by_age ON service_replies(at);
)SQL";

// Version 5: a company's default product is found through one index on the
// company and the plate, whatever the planner knows of the table; it serves
// the lookups by company alone too.
constexpr const char* kVersion5 = R"SQL(
CREATE INDEX IF NOT EXISTS products_by_company_plate ON products(company_id, plate);
DROP INDEX IF EXISTS products_by_company;
)SQL";

// Version 6: the reply of each device's last write (a vehicle saved or
// deleted, an account or company made), kept for a repeat of the same request.
constexpr const char* kVersion6 = R"SQL(
CREATE TABLE IF NOT EXISTS write_replies (
  device TEXT PRIMARY KEY,
  digest TEXT NOT NULL,
  at INTEGER NOT NULL,
  http_status INTEGER NOT NULL,
  content_type TEXT NOT NULL,
  body TEXT NOT NULL,
  code TEXT NOT NULL
);
CREATE INDEX IF NOT EXISTS write_replies_by_age ON write_replies(at);
)SQL";

// Version 7: each product's count of washes and its latest wash date, kept
// by the database with every wash inserted, whoever inserts it (a process of
// the older server still running on the database too). They are counted anew
// from the washes, which are what they stand for.
constexpr const char* kVersion7 = R"SQL(
DROP TRIGGER IF EXISTS services_counted;
DROP TABLE IF EXISTS product_washes;
CREATE TABLE product_washes (
  product_id INTEGER PRIMARY KEY,
  total INTEGER NOT NULL,
  last TEXT NOT NULL
);
INSERT INTO product_washes (product_id, total, last)
  SELECT product_id, COUNT(*), MAX(creationdate) FROM services GROUP BY product_id;
CREATE TRIGGER services_counted AFTER INSERT ON services BEGIN
  INSERT INTO product_washes (product_id, total, last) VALUES (NEW.product_id, 1, NEW.creationdate)
    ON CONFLICT(product_id) DO UPDATE SET total = total + 1, last = MAX(last, excluded.last);
END;
)SQL";

// Version 8: a product's id is never handed out again once the product is
// deleted, since its washes, kept totals, codes and pending changes stay
// behind under it. The table is made anew with every row and its id, and the
// next id starts past the highest one referred to anywhere, the keys and
// values of the live counters included ("code-wrong:7", "messages:7",
// "code-resend:7:use1" and a repeated gift's id).
constexpr std::array<std::string_view, 18> kProductColumns = {
    "id",       "company_id", "plate",    "category", "servicetype", "producttype",
    "period",   "maxservices", "email",   "phonenr",  "service1",    "service2",
    "service3", "service4",   "platetype", "gift_left", "gift_text",  "valid"};
constexpr const char* kVersion8 = R"SQL(
CREATE TABLE products_renumbered (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  company_id INTEGER NOT NULL REFERENCES companies(id),
  plate TEXT NOT NULL,
  category TEXT NOT NULL DEFAULT '',
  servicetype TEXT NOT NULL DEFAULT '0',
  producttype TEXT NOT NULL DEFAULT '0',
  period TEXT NOT NULL DEFAULT '0',
  maxservices TEXT NOT NULL DEFAULT '0',
  email TEXT NOT NULL DEFAULT '',
  phonenr TEXT NOT NULL DEFAULT '',
  service1 INTEGER NOT NULL DEFAULT 0,
  service2 INTEGER NOT NULL DEFAULT 0,
  service3 INTEGER NOT NULL DEFAULT 0,
  service4 INTEGER NOT NULL DEFAULT 0,
  platetype TEXT NOT NULL DEFAULT '',
  gift_left INTEGER NOT NULL DEFAULT 0,
  gift_text TEXT NOT NULL DEFAULT '',
  valid TEXT NOT NULL DEFAULT '1'
);
INSERT INTO products_renumbered (id, company_id, plate, category, servicetype, producttype, period,
    maxservices, email, phonenr, service1, service2, service3, service4, platetype, gift_left,
    gift_text, valid)
  SELECT id, company_id, plate, category, servicetype, producttype, period, maxservices, email,
    phonenr, service1, service2, service3, service4, platetype, gift_left, gift_text, valid
  FROM products;
DROP TABLE products;
ALTER TABLE products_renumbered RENAME TO products;
CREATE INDEX products_by_plate ON products(plate);
CREATE INDEX products_by_company_plate ON products(company_id, plate);
INSERT INTO sqlite_sequence (name, seq)
  SELECT 'products', 0 WHERE NOT EXISTS (SELECT 1 FROM sqlite_sequence WHERE name = 'products');
UPDATE sqlite_sequence SET seq = MAX(seq,
    COALESCE((SELECT MAX(id) FROM products), 0),
    COALESCE((SELECT MAX(product_id) FROM services), 0),
    COALESCE((SELECT MAX(product_id) FROM product_washes), 0),
    COALESCE((SELECT MAX(product_id) FROM service_replies), 0),
    COALESCE((SELECT MAX(product_id) FROM validation_codes), 0),
    COALESCE((SELECT MAX(product_id) FROM contact_changes), 0),
    COALESCE((SELECT MAX(CAST(substr(key, 12) AS INTEGER)) FROM counters
              WHERE key LIKE 'code-wrong:%'), 0),
    COALESCE((SELECT MAX(CAST(substr(key, 10) AS INTEGER)) FROM counters
              WHERE key LIKE 'messages:%'), 0),
    COALESCE((SELECT MAX(CAST(substr(key, 13) AS INTEGER)) FROM counters
              WHERE key LIKE 'code-resend:%'), 0),
    COALESCE((SELECT MAX(count) FROM counters WHERE key LIKE 'gift-repeat:%'), 0))
  WHERE name = 'products';
)SQL";

// Version 9: each message counts the times a sender took it, so that one
// whose deliveries keep failing or timing out is given up in the end.
constexpr const char* kVersion9 = R"SQL(
ALTER TABLE outbox ADD COLUMN attempts INTEGER NOT NULL DEFAULT 0;
)SQL";

// Runs every statement in `sql` in order and stops at the first that fails. Those before it have
// already taken effect, so a caller with several statements needs a transaction around them.
// `error` is written only on failure.
bool Exec(sqlite3* db, const char* sql, std::string& error) {
  char* message = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
  error = message ? message : sqlite3_errmsg(db);
  // SQLite allocated the message, so SQLite has to free it; a null pointer is accepted.
  sqlite3_free(message);
  return false;
}

// Reads the first column of the first row, or 0 when there is no row. Step returns false both at
// the end and on an error, so failed() is what tells an empty result from a broken query.
Result<int64_t> ReadInt(sqlite3* db, const char* sql) {
  SqliteStatement s(db, sql);
  int64_t value = s.Step() ? s.Int(0) : 0;
  if (s.failed()) return Error{s.error()};
  return value;
}

// The products table is made anew in version 8: a column this server does
// not know would not come along, so such a database is refused instead.
Status CheckProductColumns(sqlite3* db) {
  SqliteStatement s(db, "SELECT name FROM pragma_table_info('products')");
  std::string unknown;
  while (s.Step()) {
    std::string name = s.Text(0);
    if (std::find(kProductColumns.begin(), kProductColumns.end(), name) != kProductColumns.end())
      continue;
    unknown += (unknown.empty() ? "" : ", ") + name;
  }
  if (s.failed()) return Error{s.error()};
  if (!unknown.empty())
    return Error{"the products table has columns this server does not know (" + unknown +
                 "); the database is left as it is"};
  return Status::Ok();
}

// Brings the database to kSchemaVersion inside the caller's transaction;
// `from` gets the version it had, 0 for a new database.
Status Migrate(sqlite3* db, int64_t& from) {
  auto version = ReadInt(db, "PRAGMA user_version");
  if (!version) return Error{version.error()};
  int64_t v = version.value();
  from = v;
  if (v == 0) {
    // The first server kept no version: its tables are those of version 1.
    auto tables = ReadInt(db, "SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = 'companies'");
    if (!tables) return Error{tables.error()};
    if (tables.value() > 0) from = 1;
  }
  if (v > kSchemaVersion)
    return Error{"the database was made by a newer server (schema version " + std::to_string(v) +
                 ", this server knows up to " + std::to_string(kSchemaVersion) +
                 "); it is left as it is"};
  std::string error;
  if (v == 0) {
    // A new database, or one of a server that kept no version: the tables
    // of version 1 are created where missing.
    if (!Exec(db, kSchema, error)) return Error{"creating the schema failed: " + error};
    v = 1;
  }
  if (v == 1) {
    if (!Exec(db, kVersion2, error))
      return Error{"migrating the database to schema version 2 failed: " + error};
    v = 2;
  }
  if (v == 2) {
    if (!Exec(db, kVersion3, error))
      return Error{"migrating the database to schema version 3 failed: " + error};
    v = 3;
  }
  if (v == 3) {
    if (!Exec(db, kVersion4, error))
      return Error{"migrating the database to schema version 4 failed: " + error};
    v = 4;
  }
  if (v == 4) {
    if (!Exec(db, kVersion5, error))
      return Error{"migrating the database to schema version 5 failed: " + error};
    v = 5;
  }
  if (v == 5) {
    if (!Exec(db, kVersion6, error))
      return Error{"migrating the database to schema version 6 failed: " + error};
    v = 6;
  }
  if (v == 6) {
    if (!Exec(db, kVersion7, error))
      return Error{"migrating the database to schema version 7 failed: " + error};
    v = 7;
  }
  if (v == 7) {
    Status known = CheckProductColumns(db);
    if (!known) return Error{"migrating the database to schema version 8 failed: " + known.error()};
    if (!Exec(db, kVersion8, error))
      return Error{"migrating the database to schema version 8 failed: " + error};
    v = 8;
  }
  if (v == 8) {
    // A database that has the column already keeps it.
    auto has = ReadInt(db, "SELECT COUNT(*) FROM pragma_table_info('outbox') WHERE name = 'attempts'");
    if (!has) return Error{"migrating the database to schema version 9 failed: " + has.error()};
    if (has.value() == 0 && !Exec(db, kVersion9, error))
      return Error{"migrating the database to schema version 9 failed: " + error};
    v = 9;
  }
  std::string set = "PRAGMA user_version = " + std::to_string(kSchemaVersion);
  if (!Exec(db, set.c_str(), error)) return Error{"setting the schema version failed: " + error};
  return Status::Ok();
}

Status MigrateInTransaction(sqlite3* db) {
  std::string error;
  if (!Exec(db, "BEGIN IMMEDIATE", error)) return Error{"opening the database failed: " + error};
  int64_t from = 0;
  Status migrated = Migrate(db, from);
  if (!migrated) {
    Exec(db, "ROLLBACK", error);
    return migrated;
  }
  if (!Exec(db, "COMMIT", error)) {
    Exec(db, "ROLLBACK", error);
    return Error{"creating the schema failed: " + error};
  }
  if (from > 0 && from < kSchemaVersion) {
    const char* file = sqlite3_db_filename(db, "main");
    std::fprintf(stderr, "the database %s was migrated from schema version %lld to %lld\n",
                 file != nullptr && *file != '\0' ? file : "in memory", static_cast<long long>(from),
                 static_cast<long long>(kSchemaVersion));
  }
  return Status::Ok();
}

}  // namespace

Status CreateSqliteSchema(sqlite3* db) {
  // A table made anew takes its rows as they are, also rows written while no
  // reference was checked; the checks are off while the schema changes, as
  // they can be changed only outside a transaction.
  auto checked = ReadInt(db, "PRAGMA foreign_keys");
  if (!checked) return Error{"opening the database failed: " + checked.error()};
  std::string error;
  if (checked.value() && !Exec(db, "PRAGMA foreign_keys = OFF", error))
    return Error{"opening the database failed: " + error};
  Status done = MigrateInTransaction(db);
  if (checked.value() && !Exec(db, "PRAGMA foreign_keys = ON", error) && done)
    return Error{"opening the database failed: " + error};
  return done;
}

}  // namespace zserver
