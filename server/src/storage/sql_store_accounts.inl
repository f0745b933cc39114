// Companies, users and device sessions.
#include "storage/sql_rows.h"
#include "storage/sql_store.h"

namespace zserver {
namespace {

constexpr const char* kCompanyColumns =
    "id, type, name, displayname, phonenumber, alphanum, restriction, canseestats, parameters, "
    "periodlimitator, valid, invalidhours, invalidphotohours, sms_day";

// Reads the columns of kCompanyColumns from column `first` on.
template <class Statement>
CompanyRecord ReadCompany(const Statement& s, int first = 0) {
  CompanyRecord c;
  c.id = s.Int(first);
  c.type = s.Text(first + 1);
  c.name = s.Text(first + 2);
  c.displayname = s.Text(first + 3);
  c.phonenumber = s.Text(first + 4);
  c.alphanum = s.Text(first + 5);
  c.restriction = s.Text(first + 6);
  c.canseestats = s.Text(first + 7);
  c.parameters = s.Text(first + 8);
  c.periodlimitator = s.Text(first + 9);
  c.valid = s.Text(first + 10);
  c.invalidhours = s.Text(first + 11);
  c.invalidphotohours = s.Text(first + 12);
  c.sms_day = s.Text(first + 13);
  return c;
}

// Binds columns 2..14 (everything but the id) starting at parameter 1.
template <class Statement>
void BindCompany(Statement& s, const CompanyRecord& c) {
  s.Bind(1, c.type)
      .Bind(2, c.name)
      .Bind(3, c.displayname)
      .Bind(4, c.phonenumber)
      .Bind(5, c.alphanum)
      .Bind(6, c.restriction)
      .Bind(7, c.canseestats)
      .Bind(8, c.parameters)
      .Bind(9, c.periodlimitator)
      .Bind(10, c.valid)
      .Bind(11, c.invalidhours)
      .Bind(12, c.invalidphotohours)
      .Bind(13, c.sms_day);
}

template <class Statement>
UserRecord ReadUser(const Statement& s, int first = 0) {
  UserRecord u;
  u.id = s.Int(first);
  u.username = s.Text(first + 1);
  u.password_hash = s.Text(first + 2);
  if (!s.IsNull(first + 3)) u.company_id = s.Int(first + 3);
  u.role = s.Text(first + 4);
  return u;
}

}  // namespace

template <class Backend>
Result<std::optional<CompanyRecord>> SqlStore<Backend>::FindCompany(int64_t id) {
  Statement s(connection_,
              std::string("SELECT ") + kCompanyColumns + " FROM companies WHERE id = ?");
  s.Bind(1, id);
  std::optional<CompanyRecord> found;
  if (s.Step()) found = ReadCompany(s);
  if (s.failed()) return Error{s.error()};
  return found;
}

template <class Backend>
Result<std::vector<CompanyRecord>> SqlStore<Backend>::ListCompanies() {
  Statement s(connection_,
              std::string("SELECT ") + kCompanyColumns + " FROM companies ORDER BY id");
  std::vector<CompanyRecord> out;
  while (s.Step()) out.push_back(ReadCompany(s));
  if (s.failed()) return Error{s.error()};
  return out;
}

template <class Backend>
Result<int64_t> SqlStore<Backend>::InsertCompany(const CompanyRecord& company) {
  Statement s(connection_,
              "INSERT INTO companies (type, name, displayname, phonenumber, alphanum, "
              "restriction, canseestats, parameters, periodlimitator, valid, invalidhours, "
              "invalidphotohours, sms_day) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?) RETURNING id");
  BindCompany(s, company);
  return InsertedId(s);
}

template <class Backend>
Status SqlStore<Backend>::UpdateCompany(const CompanyRecord& company) {
  Statement s(connection_,
              "UPDATE companies SET type=?, name=?, displayname=?, phonenumber=?, alphanum=?, "
              "restriction=?, canseestats=?, parameters=?, periodlimitator=?, valid=?, "
              "invalidhours=?, invalidphotohours=?, sms_day=? WHERE id=?");
  BindCompany(s, company);
  s.Bind(14, company.id);
  if (!s.Run()) return Error{s.error()};
  return Status::Ok();
}

template <class Backend>
Result<int64_t> SqlStore<Backend>::CountCompaniesOfType(const std::string& type) {
  Statement s(connection_, "SELECT COUNT(*) FROM companies WHERE type = ? AND id <> 1");
  s.Bind(1, type);
  int64_t count = s.Step() ? s.Int(0) : 0;
  if (s.failed()) return Error{s.error()};
  return count;
}

template <class Backend>
Result<std::optional<UserRecord>> SqlStore<Backend>::FindUserByName(const std::string& username) {
  Statement s(connection_,
              "SELECT id, username, password_hash, company_id, role FROM users "
              "WHERE username = ?");
  s.Bind(1, username);
  std::optional<UserRecord> found;
  if (s.Step()) found = ReadUser(s);
  if (s.failed()) return Error{s.error()};
  return found;
}

template <class Backend>
Result<std::optional<UserRecord>> SqlStore<Backend>::FindUser(int64_t id) {
  Statement s(connection_,
              "SELECT id, username, password_hash, company_id, role FROM users WHERE id = ?");
  s.Bind(1, id);
  std::optional<UserRecord> found;
  if (s.Step()) found = ReadUser(s);
  if (s.failed()) return Error{s.error()};
  return found;
}

template <class Backend>
Result<std::vector<UserRecord>> SqlStore<Backend>::ListUsers() {
  Statement s(connection_,
              "SELECT id, username, password_hash, company_id, role FROM users ORDER BY id");
  std::vector<UserRecord> out;
  while (s.Step()) out.push_back(ReadUser(s));
  if (s.failed()) return Error{s.error()};
  return out;
}

template <class Backend>
Result<int64_t> SqlStore<Backend>::InsertUser(const UserRecord& user) {
  Statement s(connection_,
              "INSERT INTO users (username, password_hash, company_id, role) "
              "VALUES (?,?,?,?) RETURNING id");
  s.Bind(1, user.username).Bind(2, user.password_hash);
  if (user.company_id)
    s.Bind(3, *user.company_id);
  else
    s.BindNull(3);
  s.Bind(4, user.role);
  return InsertedId(s);
}

template <class Backend>
Status SqlStore<Backend>::UpdateUser(const UserRecord& user) {
  Statement s(connection_,
              "UPDATE users SET username=?, password_hash=?, company_id=?, role=? WHERE id=?");
  s.Bind(1, user.username).Bind(2, user.password_hash);
  if (user.company_id)
    s.Bind(3, *user.company_id);
  else
    s.BindNull(3);
  s.Bind(4, user.role).Bind(5, user.id);
  if (!s.Run()) return Error{s.error()};
  return Status::Ok();
}

template <class Backend>
Result<std::optional<SessionRecord>> SqlStore<Backend>::FindSession(const std::string& finger) {
  Statement s(connection_,
              "SELECT finger, user_id, login_at, last_seen FROM sessions WHERE finger = ?");
  s.Bind(1, finger);
  std::optional<SessionRecord> found;
  if (s.Step()) found = SessionRecord{s.Text(0), s.Int(1), s.Int(2), s.Int(3)};
  if (s.failed()) return Error{s.error()};
  return found;
}

template <class Backend>
Result<std::optional<SessionOfUser>> SqlStore<Backend>::FindSessionOfUser(
    const std::string& finger) {
  Statement s(connection_,
              "SELECT s.finger, s.user_id, s.login_at, s.last_seen, "
              "u.id, u.username, u.password_hash, u.company_id, u.role, "
              "c.id, c.type, c.name, c.displayname, c.phonenumber, c.alphanum, c.restriction, "
              "c.canseestats, c.parameters, c.periodlimitator, c.valid, c.invalidhours, "
              "c.invalidphotohours, c.sms_day "
              "FROM sessions s LEFT JOIN users u ON u.id = s.user_id "
              "LEFT JOIN companies c ON c.id = u.company_id WHERE s.finger = ?");
  s.Bind(1, finger);
  std::optional<SessionOfUser> found;
  if (s.Step()) {
    found.emplace();
    found->session = SessionRecord{s.Text(0), s.Int(1), s.Int(2), s.Int(3)};
    if (!s.IsNull(4)) found->user = ReadUser(s, 4);
    if (!s.IsNull(9)) found->company = ReadCompany(s, 9);
  }
  if (s.failed()) return Error{s.error()};
  return found;
}

template <class Backend>
Status SqlStore<Backend>::PutSession(const SessionRecord& session) {
  Statement s(connection_,
              "INSERT INTO sessions (finger, user_id, login_at, last_seen) VALUES (?,?,?,?) "
              "ON CONFLICT(finger) DO UPDATE SET user_id=excluded.user_id, "
              "login_at=excluded.login_at, last_seen=excluded.last_seen");
  s.Bind(1, session.finger)
      .Bind(2, session.user_id)
      .Bind(3, session.login_at)
      .Bind(4, session.last_seen);
  if (!s.Run()) return Error{s.error()};
  return Status::Ok();
}

template <class Backend>
Status SqlStore<Backend>::DeleteSession(const std::string& finger) {
  Statement s(connection_, "DELETE FROM sessions WHERE finger = ?");
  s.Bind(1, finger);
  if (!s.Run()) return Error{s.error()};
  return Status::Ok();
}

}  // namespace zserver
