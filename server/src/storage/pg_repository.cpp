// The PostgreSQL repository: a pool of connections, each request on one of
// them in a transaction of its own at the serializable isolation, so that the
// rules that read and then write (the allowance of a period, the repeat guard,
// one product per plate and company, the gifts left) hold however many
// requests and processes run at once. A transaction that lost a conflict
// with another one is run again. Reads run on a snapshot that takes no
// predicate locks; the recording of a wash locks its product's row instead of
// relying on the serializable checks, whose locks on index pages make
// recordings of different vehicles conflict.
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include "storage/pg_connection.h"
#include "storage/pg_store.h"
#include "storage/repository.h"

namespace zserver {
namespace {

// Fifty requests on one product from four processes conflict often; each round
// lets at least one of them commit.
constexpr int kMaxAttempts = 200;

constexpr const char* kWriteBegin = "BEGIN ISOLATION LEVEL SERIALIZABLE";
constexpr const char* kReadBegin = "BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY";
constexpr const char* kLockingBegin = "BEGIN ISOLATION LEVEL READ COMMITTED";

class PgPool {
 public:
  PgPool(std::string conninfo, int size) : conninfo_(std::move(conninfo)), size_(size) {}

  void Add(std::unique_ptr<PgConnection> conn) {
    std::lock_guard<std::mutex> lock(mutex_);
    ++open_;
    idle_.push_back(std::move(conn));
  }

  // Waits for an idle connection, or opens one while fewer than `size` are open.
  Result<std::unique_ptr<PgConnection>> Acquire() {
    std::unique_lock<std::mutex> lock(mutex_);
    freed_.wait(lock, [this] { return !idle_.empty() || open_ < size_; });
    if (!idle_.empty()) {
      std::unique_ptr<PgConnection> conn = std::move(idle_.back());
      idle_.pop_back();
      lock.unlock();
      if (!conn->healthy() && !conn->Reset()) {
        Release(std::move(conn));
        return Error{"the connection to PostgreSQL is lost"};
      }
      return conn;
    }
    ++open_;
    lock.unlock();
    auto conn = PgConnection::Connect(conninfo_);
    if (!conn) {
      std::lock_guard<std::mutex> relock(mutex_);
      --open_;
      freed_.notify_one();
    }
    return conn;
  }

  // A lost connection is dropped; the next Acquire() opens a new one.
  void Release(std::unique_ptr<PgConnection> conn) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (conn->healthy()) idle_.push_back(std::move(conn));
      else --open_;
    }
    freed_.notify_one();
  }

 private:
  std::string conninfo_;
  int size_;
  std::mutex mutex_;
  std::condition_variable freed_;
  std::vector<std::unique_ptr<PgConnection>> idle_;
  int open_ = 0;
};

// A short random pause that grows with the attempts, so that the losers of a
// conflict do not meet again at once.
void Backoff(int attempt) {
  thread_local std::mt19937 random(std::random_device{}());
  int limit = 1 << (attempt < 5 ? attempt : 5);  // up to 32 ms
  std::uniform_int_distribution<int> pause(0, limit * 1000);
  std::this_thread::sleep_for(std::chrono::microseconds(pause(random)));
}

class PgRepository final : public Repository {
 public:
  PgRepository(std::string conninfo, int size) : pool_(std::move(conninfo), size) {}

  PgPool& pool() { return pool_; }

  Status Transact(const std::function<bool(Store&)>& work) override {
    return OnConnection(kWriteBegin, work);
  }

  // A snapshot of the latest commits, without the serializable checks: a
  // reader never conflicts with a writer. A write is refused by the server;
  // the work then runs again as a writer.
  Status TransactRead(const std::function<bool(Store&)>& work) override {
    bool wants_write = false;
    Status outcome = OnConnection(kReadBegin, work, &wants_write);
    if (wants_write) return Transact(work);
    return outcome;
  }

  // Each statement reads the latest commits; the rows the work locks first
  // (SELECT ... FOR UPDATE) keep the transactions that read and write them
  // in turn.
  Status TransactLocking(const std::function<bool(Store&)>& work) override {
    return OnConnection(kLockingBegin, work);
  }

 private:
  Status OnConnection(const char* begin, const std::function<bool(Store&)>& work,
                      bool* wants_write = nullptr) {
    auto acquired = pool_.Acquire();
    if (!acquired) return Error{acquired.error()};
    std::unique_ptr<PgConnection> conn = std::move(acquired.value());
    Status outcome = Run(*conn, begin, work, wants_write);
    pool_.Release(std::move(conn));
    return outcome;
  }

  Status Run(PgConnection& conn, const char* begin, const std::function<bool(Store&)>& work,
             bool* wants_write) {
    for (int attempt = 0; attempt < kMaxAttempts; ++attempt) {
      if (attempt > 0) Backoff(attempt);
      conn.ResetConflict();
      Status begun = conn.Begin(begin);
      if (!begun) {
        // A connection lost while idle: nothing was done yet, try once more.
        if (attempt == 0 && !conn.healthy() && conn.Reset()) continue;
        return begun;
      }
      PgStore store(conn);
      bool commit = work(store);
      // A BEGIN sent ahead does not show a connection lost while idle; its
      // first statement does. Nothing was kept: run the work again on a new one.
      if (attempt == 0 && !conn.healthy()) {
        if (conn.Reset()) continue;
        return Error{"the connection to PostgreSQL is lost"};
      }
      if (wants_write != nullptr && (conn.write_refused() || !conn.conflict())) {
        // Read-only: nothing to keep, so no reply to wait for.
        *wants_write = conn.write_refused();
        // Most requests read: the next transaction here is begun with this end.
        conn.SendEnd(commit && !*wants_write ? "COMMIT" : "ROLLBACK", kReadBegin);
        return Status::Ok();
      }
      if (conn.conflict()) {
        (void)conn.Exec("ROLLBACK", "rollback");
        continue;
      }
      if (!commit) return Ended(conn, conn.Exec("ROLLBACK", "rollback"));
      Status committed = Commit(conn);
      if (committed || !conn.conflict()) return Ended(conn, committed);
    }
    return Error{"postgresql: the transaction kept conflicting with others"};
  }

  // A write has ended: the next transaction here, most likely a read, is
  // begun without waiting.
  static Status Ended(PgConnection& conn, Status outcome) {
    if (conn.healthy()) conn.SendAhead(kReadBegin);
    return outcome;
  }

  // A transaction that failed is rolled back by COMMIT: that is an error here.
  static Status Commit(PgConnection& conn) {
    PGresult* result = PQexec(conn.raw(), "COMMIT");
    bool ok = PQresultStatus(result) == PGRES_COMMAND_OK;
    bool rolled_back = ok && std::strcmp(PQcmdStatus(result), "ROLLBACK") == 0;
    std::string error;
    if (!ok) {
      conn.NoteFailure(result);
      error = result ? PQresultErrorMessage(result) : PQerrorMessage(conn.raw());
      while (!error.empty() && (error.back() == '\n' || error.back() == ' ')) error.pop_back();
    }
    PQclear(result);
    if (rolled_back) return Error{"postgresql commit: the transaction had failed and was rolled back"};
    if (!ok) return Error{"postgresql commit: " + error};
    return Status::Ok();
  }

  PgPool pool_;
};

}  // namespace

bool IsPostgresAddress(const std::string& db) {
  return db.rfind("postgresql://", 0) == 0 || db.rfind("postgres://", 0) == 0;
}

std::string DatabaseForLog(const std::string& db) {
  if (!IsPostgresAddress(db)) return db;
  std::string out = db;
  // postgresql://user:secret@host/... 
  size_t scheme = out.find("://") + 3;
  size_t at = out.find('@', scheme);
  size_t slash = out.find('/', scheme);
  if (at != std::string::npos && (slash == std::string::npos || at < slash)) {
    size_t colon = out.find(':', scheme);
    if (colon != std::string::npos && colon < at) out.replace(colon + 1, at - colon - 1, "***");
  }
  // ...?password=secret&...
  for (size_t key = out.find("password="); key != std::string::npos;
       key = out.find("password=", key + 1)) {
    size_t value = key + 9;
    size_t end = out.find('&', value);
    out.replace(value, (end == std::string::npos ? out.size() : end) - value, "***");
  }
  return out;
}

Result<std::unique_ptr<Repository>> OpenPostgresRepository(const std::string& conninfo,
                                                           int connections) {
  auto first = PgConnection::Connect(conninfo);
  if (!first) return Error{first.error()};
  Status schema = CreatePostgresSchema(*first.value());
  if (!schema) return Error{schema.error()};
  auto repo = std::make_unique<PgRepository>(conninfo, connections < 1 ? 1 : connections);
  repo->pool().Add(std::move(first.value()));
  return std::unique_ptr<Repository>(std::move(repo));
}

Result<std::unique_ptr<Repository>> OpenRepository(const std::string& db, int connections) {
  if (IsPostgresAddress(db)) return OpenPostgresRepository(db, connections);
  return OpenSqliteRepository(db);
}

}  // namespace zserver
