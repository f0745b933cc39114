// The SQLite repository: one connection in WAL mode; requests take turns on it,
// each inside its own transaction.
#include <sqlite3.h>

#include <mutex>

#include "storage/repository.h"
#include "storage/sqlite_store.h"

namespace zserver {
namespace {

class SqliteRepository final : public Repository {
 public:
  explicit SqliteRepository(sqlite3* db) : db_(db), store_(db) {}
  ~SqliteRepository() override { sqlite3_close(db_); }

  Status Transact(const std::function<bool(Store&)>& work) override {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!Exec("BEGIN IMMEDIATE")) return Error{LastError("begin")};
    bool commit = work(store_);
    if (!commit) {
      Exec("ROLLBACK");
      return Status::Ok();
    }
    if (!Exec("COMMIT")) {
      std::string error = LastError("commit");
      Exec("ROLLBACK");
      return Error{error};
    }
    return Status::Ok();
  }

 private:
  bool Exec(const char* sql) { return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }
  std::string LastError(const char* what) {
    return std::string("sqlite ") + what + ": " + sqlite3_errmsg(db_);
  }

  std::mutex mutex_;
  sqlite3* db_;
  SqliteStore store_;
};

}  // namespace

Result<std::unique_ptr<Repository>> OpenSqliteRepository(const std::string& path) {
  sqlite3* db = nullptr;
  int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX;
  if (sqlite3_open_v2(path.c_str(), &db, flags, nullptr) != SQLITE_OK) {
    std::string error = db ? sqlite3_errmsg(db) : "out of memory";
    sqlite3_close(db);
    return Error{"cannot open the database " + path + ": " + error};
  }
  sqlite3_busy_timeout(db, 5000);
  const char* pragmas =
      "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=ON;";
  if (sqlite3_exec(db, pragmas, nullptr, nullptr, nullptr) != SQLITE_OK) {
    std::string error = sqlite3_errmsg(db);
    sqlite3_close(db);
    return Error{"cannot set up the database " + path + ": " + error};
  }
  Status schema = CreateSqliteSchema(db);
  if (!schema) {
    sqlite3_close(db);
    return Error{schema.error()};
  }
  return std::unique_ptr<Repository>(new SqliteRepository(db));
}

}  // namespace zserver
