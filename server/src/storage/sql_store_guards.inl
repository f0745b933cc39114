// Abuse counters, the removal of expired sessions and pending contact changes.
#include "storage/sql_rows.h"
#include "storage/sql_store.h"

namespace zserver {

template <class Backend>
Result<int64_t> SqlStore<Backend>::AddToCounter(const std::string& key, int64_t amount, int64_t now,
                                                int64_t window) {
  Statement prune(connection_, "DELETE FROM counters WHERE ends_at <= ?");
  prune.Bind(1, now);
  if (!prune.Run()) return Error{prune.error()};
  // One statement, so that concurrent requests never both read the old count.
  Statement s(connection_,
              "INSERT INTO counters (key, count, ends_at) VALUES (?, ?, ?) "
              "ON CONFLICT(key) DO UPDATE SET count = counters.count + ? RETURNING count");
  s.Bind(1, key).Bind(2, amount).Bind(3, now + window).Bind(4, amount);
  int64_t count = 0;
  if (s.Step()) count = s.Int(0);
  if (s.failed()) return Error{s.error()};
  return count;
}

template <class Backend>
Result<int64_t> SqlStore<Backend>::CounterValue(const std::string& key, int64_t now) {
  Statement s(connection_, "SELECT count FROM counters WHERE key = ? AND ends_at > ?");
  s.Bind(1, key).Bind(2, now);
  int64_t count = 0;
  if (s.Step()) count = s.Int(0);
  if (s.failed()) return Error{s.error()};
  return count;
}

template <class Backend>
Status SqlStore<Backend>::ClearCounter(const std::string& key) {
  Statement s(connection_, "DELETE FROM counters WHERE key = ?");
  s.Bind(1, key);
  if (!s.Run()) return Error{s.error()};
  return Status::Ok();
}

template <class Backend>
Status SqlStore<Backend>::DeleteExpiredSessions(int64_t idle_before, int64_t login_before) {
  Statement s(connection_, "DELETE FROM sessions WHERE last_seen < ? OR login_at < ?");
  s.Bind(1, idle_before).Bind(2, login_before);
  if (!s.Run()) return Error{s.error()};
  return Status::Ok();
}

template <class Backend>
Status SqlStore<Backend>::PutContactChange(const ContactChange& c) {
  Statement replaced(connection_, "DELETE FROM contact_changes WHERE product_id = ? AND field = ?");
  replaced.Bind(1, c.product_id).Bind(2, c.field);
  if (!replaced.Run()) return Error{replaced.error()};
  Statement s(connection_,
              "INSERT INTO contact_changes (token_digest, product_id, field, value, expires_at) "
              "VALUES (?,?,?,?,?)");
  s.Bind(1, c.token_digest)
      .Bind(2, c.product_id)
      .Bind(3, c.field)
      .Bind(4, c.value)
      .Bind(5, c.expires_at);
  if (!s.Run()) return Error{s.error()};
  return Status::Ok();
}

template <class Backend>
Result<std::optional<ContactChange>> SqlStore<Backend>::FindContactChange(
    const std::string& token_digest) {
  Statement s(connection_,
              "SELECT token_digest, product_id, field, value, expires_at FROM contact_changes "
              "WHERE token_digest = ?");
  s.Bind(1, token_digest);
  std::optional<ContactChange> found;
  if (s.Step()) found = ContactChange{s.Text(0), s.Int(1), s.Text(2), s.Text(3), s.Int(4)};
  if (s.failed()) return Error{s.error()};
  return found;
}

template <class Backend>
Status SqlStore<Backend>::DeleteContactChange(const std::string& token_digest) {
  Statement s(connection_, "DELETE FROM contact_changes WHERE token_digest = ?");
  s.Bind(1, token_digest);
  if (!s.Run()) return Error{s.error()};
  return Status::Ok();
}

}  // namespace zserver
