// The SQLite repository in WAL mode: one connection for the transactions that
// write, which take turns on it (BEGIN IMMEDIATE), and a pool of read-only
// connections for TransactRead, whose deferred transactions read a snapshot
// and so never queue behind a writer. The write-ahead log is copied back into
// the database by a thread of its own, not by whichever write fills it, so
// that writers do not queue behind that copy either.
#include <sqlite3.h>

#include <condition_variable>
#include <mutex>
#include <thread>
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

// Pages in the log that start a checkpoint beside the writers (SQLite's own
// default), and pages past which the checkpoint also holds the writers off
// briefly, so that the log is complete in the database and starts over
// instead of growing while writes never pause (about 40 MB).
constexpr int kCheckpointPages = 1000;
constexpr int kLogLimitPages = 10000;

class SqliteRepository final : public Repository {
 public:
  SqliteRepository(std::string path, std::unique_ptr<SqliteConnection> writer,
                   std::unique_ptr<SqliteConnection> checkpointer)
      : path_(std::move(path)), writer_(std::move(writer)), checkpointer_(std::move(checkpointer)) {
    // Replaces the checkpoint that SQLite would run inside the commit.
    sqlite3_wal_hook(writer_->handle(), &SqliteRepository::OnCommit, this);
    checkpoint_thread_ = std::thread([this] { CheckpointLoop(); });
  }

  ~SqliteRepository() override {
    {
      std::lock_guard<std::mutex> lock(checkpoint_mutex_);
      stopping_ = true;
    }
    checkpoint_wanted_.notify_one();
    checkpoint_thread_.join();
  }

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
  // Called by SQLite on the writer after each commit, the writer's mutex held.
  static int OnCommit(void* self, sqlite3*, const char*, int pages) {
    if (pages < kCheckpointPages) return SQLITE_OK;
    auto* repo = static_cast<SqliteRepository*>(self);
    {
      std::lock_guard<std::mutex> lock(repo->checkpoint_mutex_);
      repo->checkpoint_due_ = true;
      repo->log_pages_ = pages;
    }
    repo->checkpoint_wanted_.notify_one();
    return SQLITE_OK;
  }

  void CheckpointLoop() {
    std::unique_lock<std::mutex> lock(checkpoint_mutex_);
    while (true) {
      checkpoint_wanted_.wait(lock, [this] { return stopping_ || checkpoint_due_; });
      if (stopping_) return;
      checkpoint_due_ = false;
      bool over_limit = log_pages_ >= kLogLimitPages;
      lock.unlock();
      // The log is copied beside the writers; when it has grown past its
      // limit, the little they added meanwhile is copied with them held off,
      // and the next write starts the log over.
      sqlite3_wal_checkpoint_v2(checkpointer_->handle(), nullptr, SQLITE_CHECKPOINT_PASSIVE,
                                nullptr, nullptr);
      if (over_limit) {
        std::lock_guard<std::mutex> writing(writer_mutex_);
        sqlite3_wal_checkpoint_v2(writer_->handle(), nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr,
                                  nullptr);
      }
      lock.lock();
    }
  }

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
  std::unique_ptr<SqliteConnection> checkpointer_;
  std::mutex checkpoint_mutex_;
  std::condition_variable checkpoint_wanted_;
  bool checkpoint_due_ = false;
  int log_pages_ = 0;  // in the log after the latest commit that asked for a checkpoint
  bool stopping_ = false;
  std::thread checkpoint_thread_;
};

}  // namespace

Result<std::unique_ptr<Repository>> OpenSqliteRepository(const std::string& path) {
  auto writer = SqliteConnection::Open(path, SqliteConnection::Mode::kReadWrite);
  if (!writer) return Error{writer.error()};
  Status schema = CreateSqliteSchema(writer.value()->handle());
  if (!schema) return Error{schema.error()};
  auto checkpointer = SqliteConnection::Open(path, SqliteConnection::Mode::kReadWrite);
  if (!checkpointer) return Error{checkpointer.error()};
  return std::unique_ptr<Repository>(
      new SqliteRepository(path, std::move(writer.value()), std::move(checkpointer.value())));
}

}  // namespace zserver
