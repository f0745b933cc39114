// One libpq connection of the PostgreSQL backend, and a statement on it with
// the same shape as SqliteStatement. Values are always sent as parameters;
// each SQL text is prepared once per connection and reused.
#pragma once

#include <libpq-fe.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "util/result.h"

namespace zserver {

class PgConnection {
 public:
  // Connects with a libpq connection string or URI ("postgresql://...").
  static Result<std::unique_ptr<PgConnection>> Connect(const std::string& conninfo);
  ~PgConnection();
  PgConnection(const PgConnection&) = delete;
  PgConnection& operator=(const PgConnection&) = delete;

  // Runs SQL without parameters (BEGIN, COMMIT, DDL). On failure the error
  // names `what`, and conflict() tells whether a retry may succeed.
  Status Exec(const std::string& sql, const char* what = "exec");

  // Opens a transaction with `begin` (a BEGIN statement). A BEGIN sent ahead
  // is taken when it is the same (a snapshot is only taken by the first
  // statement, so it sees every commit before this call) and rolled back
  // otherwise, in the same round trip as the new BEGIN. Fails without a
  // round trip when the server ended the connection while it was idle.
  Status Begin(const char* begin);

  // Sends the end of a read-only transaction without waiting for its reply,
  // which can change nothing, and `next_begin` with it: the next transaction
  // of that kind starts without a round trip of its own. The replies are
  // read before the next command.
  void SendEnd(const char* end, const char* next_begin);
  // Sends `next_begin` ahead after a transaction ended, without waiting.
  void SendAhead(const char* next_begin);

  // The name of `sql` (with ? for its parameters) prepared on this
  // connection, preparing it on first use; empty on failure (see NoteFailure).
  std::string Prepared(std::string_view sql, int params, std::string& error);

  // Records the outcome of a failed statement.
  void NoteFailure(const PGresult* result);
  // Whether a statement of the current transaction failed on a serialization
  // failure or a deadlock: the transaction may be run again.
  bool conflict() const { return conflict_; }
  // Whether a statement of the current transaction was refused because the
  // transaction is read-only: the work wants the writer after all.
  bool write_refused() const { return write_refused_; }
  void ResetConflict() { conflict_ = write_refused_ = false; }

  // False once the server connection was lost.
  bool healthy() const { return PQstatus(conn_) == CONNECTION_OK; }
  // Reconnects a lost connection; the prepared statements start over.
  bool Reset();

  PGconn* raw() { return conn_; }

 private:
  explicit PgConnection(PGconn* conn) : conn_(conn) {}
  // Reads the reply of what SendEnd or SendAhead sent.
  void Settle();
  void SendWithAhead(const std::string& sql, const char* next_begin);

  PGconn* conn_;
  bool end_in_flight_ = false;
  // The BEGIN sent ahead, if any; whether it holds is read from the
  // connection's transaction state.
  std::string ahead_;
  std::unordered_map<std::string, std::string> prepared_;
  bool conflict_ = false;
  bool write_refused_ = false;
};

// "SELECT ... WHERE id = ?" with ? numbered as $1, $2 ... in order.
std::string NumberPlaceholders(std::string_view sql);

class PgStatement {
 public:
  PgStatement(PgConnection& conn, std::string_view sql);
  ~PgStatement();
  PgStatement(const PgStatement&) = delete;
  PgStatement& operator=(const PgStatement&) = delete;

  // Parameters are numbered from 1, as the ? in the SQL text.
  PgStatement& Bind(int index, int64_t value);
  PgStatement& Bind(int index, double value);
  PgStatement& Bind(int index, const std::string& value);
  PgStatement& BindNull(int index);

  // True while a row is available; the first call runs the statement.
  // False at the end or on an error (see failed()).
  bool Step();
  // Runs a statement that returns no rows; false on an error.
  bool Run();

  int64_t Int(int column) const;
  double Double(int column) const;
  std::string Text(int column) const;
  bool IsNull(int column) const;

  bool failed() const { return failed_; }
  std::string error() const { return error_; }

 private:
  bool Execute();
  void Fail(const std::string& message);

  PgConnection& conn_;
  std::string sql_;
  int param_count_ = 0;
  std::vector<std::string> values_;
  std::vector<bool> nulls_;
  PGresult* result_ = nullptr;
  int row_ = -1;
  bool executed_ = false;
  bool failed_ = false;
  std::string error_;
};

}  // namespace zserver
