/*
 * Keeps typed settings in memory and mirrors them to one SQLite table. Open creates the table if
 * needed and loads its rows into values_, so reads never touch the database. Setters and DeleteKey
 * change values_ and note the key in dirty_; nothing reaches the file until Save writes the noted
 * keys in one transaction. A key in dirty_ but absent from values_ means a row to delete.
 */
#include "platform/desktop/sqlite_settings.h"

#include <sqlite3.h>

namespace zw {
namespace {

// These numbers are stored in the kind column, so changing one would make Load misread files
// already written.
constexpr int kText = 0, kInt = 1, kFloat = 2;

// Finalizes its statement at scope end, on early returns too. A failed prepare leaves stmt_ null,
// which the bool test reports and sqlite3_finalize accepts.
class Statement {
 public:
  Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr); }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  sqlite3_stmt* get() const { return stmt_; }
  explicit operator bool() const { return stmt_ != nullptr; }

 private:
  sqlite3_stmt* stmt_ = nullptr;
};

bool Exec(sqlite3* db, const char* sql, std::string& error) {
  char* message = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
  error = message ? message : sqlite3_errmsg(db);
  // The message belongs to SQLite's allocator, so it is freed here, after error has taken its
  // copy.
  sqlite3_free(message);
  return false;
}

}  // namespace

std::unique_ptr<SqliteSettings> SqliteSettings::Open(const std::string& path, std::string& error) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
    // A failed open can still hand back a handle; its message must be read before the close below.
    error = "cannot open the settings file " + path + ": " + (db ? sqlite3_errmsg(db) : "out of memory");
    sqlite3_close(db);
    return nullptr;
  }
  // From here the object owns db, so a failed Load closes it through the destructor.
  std::unique_ptr<SqliteSettings> settings(new SqliteSettings(db, path));
  std::string why;
  if (!settings->Load(why)) {
    error = "cannot read the settings file " + path + ": " + why;
    return nullptr;
  }
  return settings;
}

SqliteSettings::~SqliteSettings() { sqlite3_close(db_); }

bool SqliteSettings::Load(std::string& error) {
  // The timeout makes this connection wait up to 2000 ms for another's lock before failing. The
  // value column has no declared type, so it keeps text, integers and reals as they were bound.
  if (!Exec(db_, "PRAGMA busy_timeout=2000;"
                 "CREATE TABLE IF NOT EXISTS settings (key TEXT PRIMARY KEY, kind INTEGER NOT NULL, value)",
            error)) {
    return false;
  }
  Statement read(db_, "SELECT key, kind, value FROM settings");
  if (!read) {
    error = sqlite3_errmsg(db_);
    return false;
  }
  int rc;
  while ((rc = sqlite3_step(read.get())) == SQLITE_ROW) {
    const char* key = reinterpret_cast<const char*>(sqlite3_column_text(read.get(), 0));
    // SQLite allows NULL in a TEXT primary key, and a null pointer cannot become a map key.
    if (!key) continue;
    switch (sqlite3_column_int(read.get(), 1)) {
      case kInt: values_[key] = std::int32_t(sqlite3_column_int(read.get(), 2)); break;
      case kFloat: values_[key] = float(sqlite3_column_double(read.get(), 2)); break;
      // An unknown kind is read as text, and a NULL value becomes an empty string.
      default: {
        const char* text = reinterpret_cast<const char*>(sqlite3_column_text(read.get(), 2));
        values_[key] = std::string(text ? text : "");
      }
    }
  }
  // The loop also ends on an error; SQLITE_DONE alone proves that the whole table was read.
  if (rc != SQLITE_DONE) {
    error = sqlite3_errmsg(db_);
    return false;
  }
  return true;
}

bool SqliteSettings::HasKey(std::string_view key) const { return values_.find(key) != values_.end(); }

std::string SqliteSettings::GetString(std::string_view key, std::string_view fallback) const {
  auto it = values_.find(key);
  if (it == values_.end()) return std::string(fallback);
  // Types are not converted: after SetInt("n", 3), GetString("n", "x") returns "x", although
  // HasKey("n") is true.
  if (auto* s = std::get_if<std::string>(&it->second)) return *s;
  return std::string(fallback);
}

std::int32_t SqliteSettings::GetInt(std::string_view key, std::int32_t fallback) const {
  auto it = values_.find(key);
  if (it == values_.end()) return fallback;
  if (auto* i = std::get_if<std::int32_t>(&it->second)) return *i;
  return fallback;
}

float SqliteSettings::GetFloat(std::string_view key, float fallback) const {
  auto it = values_.find(key);
  if (it == values_.end()) return fallback;
  if (auto* f = std::get_if<float>(&it->second)) return *f;
  return fallback;
}

void SqliteSettings::Set(std::string_view key, Value value) {
  values_[std::string(key)] = std::move(value);
  dirty_.insert(std::string(key));
}

void SqliteSettings::SetString(std::string_view key, std::string_view value) { Set(key, std::string(value)); }
void SqliteSettings::SetInt(std::string_view key, std::int32_t value) { Set(key, value); }
void SqliteSettings::SetFloat(std::string_view key, float value) { Set(key, value); }

void SqliteSettings::DeleteKey(std::string_view key) {
  auto it = values_.find(key);
  if (it != values_.end()) values_.erase(it);
  // Marked even when the key was not in memory; Save then runs a DELETE that may match no row.
  dirty_.insert(std::string(key));
}

bool SqliteSettings::Save() {
  if (dirty_.empty()) return true;
  std::string error;
  // Takes the write lock at once, so a competing writer is met here, before any row is changed.
  if (!Exec(db_, "BEGIN IMMEDIATE", error)) {
    return false;
  }
  Statement upsert(db_, "INSERT INTO settings (key, kind, value) VALUES (?1, ?2, ?3) "
                        "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value");
  Statement remove(db_, "DELETE FROM settings WHERE key = ?1");
  bool ok = upsert && remove;
  for (const std::string& key : dirty_) {
    if (!ok) break;
    auto it = values_.find(key);
    sqlite3_stmt* s = it == values_.end() ? remove.get() : upsert.get();
    // The two statements are reused across keys, and a stepped statement must be reset before it
    // can be bound again.
    sqlite3_reset(s);
    sqlite3_bind_text(s, 1, key.data(), int(key.size()), SQLITE_TRANSIENT);
    if (it != values_.end()) {
      if (auto* text = std::get_if<std::string>(&it->second)) {
        sqlite3_bind_int(s, 2, kText);
        sqlite3_bind_text(s, 3, text->data(), int(text->size()), SQLITE_TRANSIENT);
      } else if (auto* i = std::get_if<std::int32_t>(&it->second)) {
        sqlite3_bind_int(s, 2, kInt);
        sqlite3_bind_int(s, 3, *i);
      } else {
        sqlite3_bind_int(s, 2, kFloat);
        sqlite3_bind_double(s, 3, std::get<float>(it->second));
      }
    }
    ok = sqlite3_step(s) == SQLITE_DONE;
  }
  // After a failure dirty_ keeps its keys, so the next Save tries the same changes again.
  if (!ok) {
    Exec(db_, "ROLLBACK", error);
    return false;
  }
  if (!Exec(db_, "COMMIT", error)) {
    Exec(db_, "ROLLBACK", error);
    return false;
  }
  dirty_.clear();
  return true;
}

}  // namespace zw
