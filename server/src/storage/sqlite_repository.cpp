// The SQLite repository in WAL mode: one connection for the transactions that
// write, which take turns on it (BEGIN IMMEDIATE), and a pool of read-only
// connections for TransactRead, whose deferred transactions read a snapshot
// and so never queue behind a writer.
#include <sqlite3.h>

#include <mutex>
#include <vector>

#include "storage/repository.h"
#include "storage/sqlite_connection.h"
#include "storage/sqlite_statement.h"
#include "storage/sqlite_store.h"

namespace zserver {
namespace {

// Runs `work` inside BEGIN `begin` ... COMMIT on `connection`.
Status RunTransaction(SqliteConnection& connection, const char* begin,
                      const std::function<bool(Store&)>& work) {
  if (!connection.Exec(begin)) return Error{connection.LastError("begin")};
  SqliteStore store(connection);
  bool commit = work(store);
  if (!commit) {
    connection.Exec("ROLLBACK");
    return Status::Ok();
  }
  if (!connection.Exec("COMMIT")) {
    std::string error = connection.LastError("commit");
    connection.Exec("ROLLBACK");
    return Error{error};
  }
  return Status::Ok();
}

class SqliteRepository final : public Repository {
 public:
  SqliteRepository(std::string path, std::unique_ptr<SqliteConnection> writer)
      : path_(std::move(path)), writer_(std::move(writer)) {}

  Status Transact(const std::function<bool(Store&)>& work) override {
    std::lock_guard<std::mutex> lock(writer_mutex_);
    return RunTransaction(*writer_, "BEGIN IMMEDIATE", work);
  }

  Status TransactRead(const std::function<bool(Store&)>& work) override {
    auto reader = TakeReader();
    if (!reader) return Error{reader.error()};
    std::unique_ptr<SqliteConnection> connection = std::move(reader.value());
    connection->ClearWriteRefused();
    Status status = RunTransaction(*connection, "BEGIN", work);
    bool wants_write = connection->write_refused();
    GiveBack(std::move(connection));
    // The snapshot may be older than the latest write: the work starts over
    // on the writer instead of upgrading its transaction.
    if (wants_write) return Transact(work);
    return status;
  }

 private:
  Result<std::unique_ptr<SqliteConnection>> TakeReader() {
    {
      std::lock_guard<std::mutex> lock(readers_mutex_);
      if (!idle_readers_.empty()) {
        std::unique_ptr<SqliteConnection> reader = std::move(idle_readers_.back());
        idle_readers_.pop_back();
        return reader;
      }
    }
    // As many readers as requests ever read at once: the server's threads.
    return SqliteConnection::Open(path_, SqliteConnection::Mode::kReadOnly);
  }

  void GiveBack(std::unique_ptr<SqliteConnection> reader) {
    std::lock_guard<std::mutex> lock(readers_mutex_);
    idle_readers_.push_back(std::move(reader));
  }

  const std::string path_;
  std::mutex writer_mutex_;
  std::unique_ptr<SqliteConnection> writer_;
  std::mutex readers_mutex_;
  std::vector<std::unique_ptr<SqliteConnection>> idle_readers_;
};

}  // namespace

Result<std::unique_ptr<Repository>> OpenSqliteRepository(const std::string& path) {
  auto writer = SqliteConnection::Open(path, SqliteConnection::Mode::kReadWrite);
  if (!writer) return Error{writer.error()};
  Status schema = CreateSqliteSchema(writer.value()->handle());
  if (!schema) return Error{schema.error()};
  return std::unique_ptr<Repository>(new SqliteRepository(path, std::move(writer.value())));
}

}  // namespace zserver
