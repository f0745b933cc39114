/*
 * Runs SQL over one libpq connection and spares round trips by preparing each text once and by
 * sending the next transaction's begin along with the end of the last. A statement collects its
 * values as text, has the connection prepare its SQL on the first Step or Run, and then reads rows
 * from a result held whole in memory. Replies to a query sent ahead must be drained before another
 * command goes out, so the sending paths call Settle first. Failures set flags on the connection,
 * which tell a lost conflict or a refused write from other errors.
 */
#include "storage/pg_connection.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "storage/repository.h"

namespace zserver {
namespace {

// Serialization failure and deadlock: another transaction won; running this
// one again may succeed.
bool IsConflict(const char* sqlstate) {
  // libpq gives a null SQLSTATE for errors it raises itself, such as a lost connection; those are
  // no conflict.
  return sqlstate != nullptr &&
         (std::strcmp(sqlstate, "40001") == 0 || std::strcmp(sqlstate, "40P01") == 0);
}

std::string OneLine(const char* text) {
  std::string out = text ? text : "";
  while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
  for (char& c : out)
    if (c == '\n') c = ' ';
  return out;
}

}  // namespace

Result<std::unique_ptr<PgConnection>> PgConnection::Connect(const std::string& conninfo) {
  PGconn* conn = PQconnectdb(conninfo.c_str());
  if (conn == nullptr) return Error{"cannot connect to PostgreSQL: out of memory"};
  if (PQstatus(conn) != CONNECTION_OK) {
    // The message may quote the host and user, never the password.
    std::string error = OneLine(PQerrorMessage(conn));
    PQfinish(conn);
    return Error{"cannot connect to PostgreSQL: " + error};
  }
  // From here the object owns the handle, so a failed setup below closes it through the
  // destructor.
  std::unique_ptr<PgConnection> connection(new PgConnection(conn));
  // Dates are compared as texts and times are plain seconds: no session
  // setting of the server may change a result.
  Status set = connection->Exec("SET client_encoding = 'UTF8'", "set up the connection");
  if (!set) return Error{set.error()};
  return connection;
}

PgConnection::~PgConnection() { PQfinish(conn_); }

void PgConnection::SendWithAhead(const std::string& sql, const char* next_begin) {
  Settle();
  // Does not wait for the reply. If sending fails, ahead_ becomes empty and the next Begin sends
  // its own begin.
  end_in_flight_ = PQsendQuery(conn_, sql.c_str()) == 1;
  ahead_ = end_in_flight_ ? next_begin : "";
}

void PgConnection::SendEnd(const char* end, const char* next_begin) {
  // SendEnd("COMMIT", "BEGIN") sends "COMMIT; BEGIN" as one query, so the next transaction can
  // open without a round trip of its own.
  SendWithAhead(std::string(end) + "; " + next_begin, next_begin);
}

void PgConnection::SendAhead(const char* next_begin) { SendWithAhead(next_begin, next_begin); }

Status PgConnection::Begin(const char* begin) {
  if (ahead_.empty()) return Exec(begin, "begin");
  Settle();
  // A connection that the server ended while idle (a restart, an idle
  // timeout) has its notice and end of stream waiting here.
  if (PQconsumeInput(conn_) != 1 || !healthy()) {
    ahead_.clear();
    return Error{"postgresql begin: " + OneLine(PQerrorMessage(conn_))};
  }
  // This is libpq's local record, current because Settle has read the replies. An open transaction
  // serves only if it was begun with the same text. Idle means none is open, so a plain begin will
  // do. Anything else, such as another kind of begin or a failed transaction, is rolled back
  // first.
  PGTransactionStatusType state = PQtransactionStatus(conn_);
  bool same = state == PQTRANS_INTRANS && ahead_ == begin;
  ahead_.clear();
  if (same) return Status::Ok();
  if (state == PQTRANS_IDLE) return Exec(begin, "begin");
  return Exec(std::string("ROLLBACK; ") + begin, "begin");
}

void PgConnection::Settle() {
  if (!end_in_flight_) return;
  // libpq accepts no new command until PQgetResult has returned null, hence the loop: "COMMIT;
  // BEGIN" yields two results.
  end_in_flight_ = false;
  while (PGresult* result = PQgetResult(conn_)) PQclear(result);
}

Status PgConnection::Exec(const std::string& sql, const char* what) {
  Settle();
  PGresult* result = PQexec(conn_, sql.c_str());
  // A null result counts as PGRES_FATAL_ERROR, so it takes the failure path below, where the
  // message comes from the connection instead.
  ExecStatusType status = PQresultStatus(result);
  if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) {
    PQclear(result);
    return Status::Ok();
  }
  NoteFailure(result);
  // The message points into the result, so it is copied before PQclear.
  std::string error = std::string("postgresql ") + what + ": " +
                      OneLine(result ? PQresultErrorMessage(result) : PQerrorMessage(conn_));
  PQclear(result);
  return Error{error};
}

void PgConnection::NoteFailure(const PGresult* result) {
  if (result == nullptr) return;
  const char* sqlstate = PQresultErrorField(result, PG_DIAG_SQLSTATE);
  if (IsConflict(sqlstate)) conflict_ = true;
  // read_only_sql_transaction
  if (sqlstate != nullptr && std::strcmp(sqlstate, "25006") == 0) write_refused_ = true;
}

// Returns the server-side name for this SQL, preparing it the first time only. An empty name means
// failure, with the reason in `error`; real names start with "zs".
std::string PgConnection::Prepared(std::string_view sql, int params, std::string& error) {
  Settle();
  std::string key(sql);
  auto it = prepared_.find(key);
  if (it != prepared_.end()) return it->second;
  // Entries are never removed singly, so the size gives an unused number: with two statements
  // cached, the next is "zs3".
  std::string name = "zs" + std::to_string(prepared_.size() + 1);
  PGresult* result = PQprepare(conn_, name.c_str(), NumberPlaceholders(key).c_str(), params, nullptr);
  bool ok = PQresultStatus(result) == PGRES_COMMAND_OK;
  if (!ok) {
    NoteFailure(result);
    error = "postgresql prepare: " +
            OneLine(result ? PQresultErrorMessage(result) : PQerrorMessage(conn_));
  }
  PQclear(result);
  if (!ok) return {};
  prepared_.emplace(std::move(key), name);
  return name;
}

bool PgConnection::Reset() {
  end_in_flight_ = false;
  ahead_.clear();
  PQreset(conn_);
  // Prepared statements end with their session; a name kept here would refer to nothing on the new
  // one.
  prepared_.clear();
  conflict_ = write_refused_ = false;
  return healthy();
}

// "a = ? AND b = ?" becomes "a = $1 AND b = $2". Quotes are not parsed: a question mark inside a
// literal is numbered too, so the SQL must use it for parameters only.
std::string NumberPlaceholders(std::string_view sql) {
  std::string out;
  out.reserve(sql.size() + 16);
  int n = 0;
  for (char c : sql) {
    if (c == '?') out += "$" + std::to_string(++n);
    else out += c;
  }
  return out;
}

PgStatement::PgStatement(PgConnection& conn, std::string_view sql) : conn_(conn), sql_(sql) {
  for (char c : sql)
    if (c == '?') ++param_count_;
  values_.resize(static_cast<size_t>(param_count_));
  // A parameter that is never bound goes out as NULL.
  nulls_.assign(static_cast<size_t>(param_count_), true);
}

PgStatement::~PgStatement() { PQclear(result_); }

void PgStatement::Fail(const std::string& message) {
  // The first failure is kept, since later ones may only follow from it. Once set, Step and Run
  // return false without sending anything.
  if (failed_) return;
  failed_ = true;
  error_ = message;
}

// Indexes start at 1, as in SQL: parameter 1 is stored in slot 0. Returning the statement even on
// failure lets calls be chained; the error shows at Step or Run.
PgStatement& PgStatement::Bind(int index, const std::string& value) {
  if (index < 1 || index > param_count_) {
    Fail("postgresql bind: no parameter " + std::to_string(index));
    return *this;
  }
  values_[static_cast<size_t>(index - 1)] = value;
  nulls_[static_cast<size_t>(index - 1)] = false;
  return *this;
}

PgStatement& PgStatement::Bind(int index, int64_t value) { return Bind(index, std::to_string(value)); }

PgStatement& PgStatement::Bind(int index, double value) {
  char buffer[64];
  // 17 significant digits bring a double back exactly: 0.1 is sent as 0.10000000000000001 and
  // reads back as the same value.
  std::snprintf(buffer, sizeof buffer, "%.17g", value);
  return Bind(index, std::string(buffer));
}

PgStatement& PgStatement::BindNull(int index) {
  if (index < 1 || index > param_count_) {
    Fail("postgresql bind: no parameter " + std::to_string(index));
    return *this;
  }
  nulls_[static_cast<size_t>(index - 1)] = true;
  return *this;
}

bool PgStatement::Execute() {
  // Set before the attempt, so a statement is sent at most once, whether it succeeds or not.
  executed_ = true;
  std::string error;
  std::string name = conn_.Prepared(sql_, param_count_, error);
  if (name.empty()) {
    Fail(error);
    return false;
  }
  std::vector<const char*> values(static_cast<size_t>(param_count_));
  // The pointers borrow from values_, which must stay unchanged until the call below returns. A
  // null pointer is SQL NULL, unlike an empty text.
  for (size_t i = 0; i < values.size(); ++i) values[i] = nulls_[i] ? nullptr : values_[i].c_str();
  result_ = PQexecPrepared(conn_.raw(), name.c_str(), param_count_, values.data(), nullptr,
                           nullptr, 0);
  ExecStatusType status = PQresultStatus(result_);
  if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) {
    conn_.NoteFailure(result_);
    if (conn_.write_refused()) {
      Fail(kWriteInReadTransaction);
      return false;
    }
    Fail("postgresql: " + OneLine(result_ ? PQresultErrorMessage(result_)
                                          : PQerrorMessage(conn_.raw())));
    return false;
  }
  return true;
}

bool PgStatement::Step() {
  if (failed_) return false;
  if (!executed_ && !Execute()) return false;
  // With two rows, row_ moves to 0, then 1; the third call returns false and leaves row_ on the
  // last row.
  if (row_ + 1 >= PQntuples(result_)) return false;
  ++row_;
  return true;
}

bool PgStatement::Run() {
  if (failed_) return false;
  // Running again, or after Step, does not send the statement a second time.
  if (!executed_) return Execute();
  return true;
}

int64_t PgStatement::Int(int column) const {
  // NULL reads as 0 and can be told from a stored 0 only through IsNull. The value arrives as
  // text, so a boolean's "t" would also read as 0.
  if (IsNull(column)) return 0;
  return std::strtoll(PQgetvalue(result_, row_, column), nullptr, 10);
}

double PgStatement::Double(int column) const {
  if (IsNull(column)) return 0;
  return std::strtod(PQgetvalue(result_, row_, column), nullptr);
}

std::string PgStatement::Text(int column) const {
  if (IsNull(column)) return {};
  return std::string(PQgetvalue(result_, row_, column),
                     static_cast<size_t>(PQgetlength(result_, row_, column)));
}

bool PgStatement::IsNull(int column) const {
  // Before the first successful Step there is no row, and every column counts as NULL, which keeps
  // the getters above from reading a missing result.
  return result_ == nullptr || row_ < 0 || PQgetisnull(result_, row_, column) != 0;
}

}  // namespace zserver
