// Delivery of the outbox and the counts of failed logins.
#include "storage/pg_connection.h"
#include "storage/pg_store.h"

namespace zserver {

Result<std::vector<OutboxMessage>> PgStore::TakeOutbox(const std::string& channel, int64_t now,
                                                           int64_t taken_until, int limit) {
  PgStatement s(conn_,
                    "SELECT id, created, channel, recipient, subject, body FROM outbox "
                    "WHERE sent_at = 0 AND channel = ? AND taken_until <= ? ORDER BY id LIMIT ?");
  s.Bind(1, channel).Bind(2, now).Bind(3, static_cast<int64_t>(limit));
  std::vector<OutboxMessage> out;
  while (s.Step())
    out.push_back(OutboxMessage{s.Int(0), s.Text(1), s.Text(2), s.Text(3), s.Text(4), s.Text(5), true});
  if (s.failed()) return Error{s.error()};
  for (const OutboxMessage& m : out) {
    PgStatement take(conn_, "UPDATE outbox SET taken_until = ? WHERE id = ?");
    take.Bind(1, taken_until).Bind(2, m.id);
    if (!take.Run()) return Error{take.error()};
  }
  return out;
}

Status PgStore::MarkOutboxSent(int64_t id, int64_t at) {
  PgStatement s(conn_, "UPDATE outbox SET sent_at = ? WHERE id = ?");
  s.Bind(1, at).Bind(2, id);
  if (!s.Run()) return Error{s.error()};
  return Status::Ok();
}

Result<int64_t> PgStore::LoginBlockedUntil(const std::string& key) {
  PgStatement s(conn_, "SELECT blocked_until FROM login_blocks WHERE key = ?");
  s.Bind(1, key);
  int64_t until = s.Step() ? s.Int(0) : 0;
  if (s.failed()) return Error{s.error()};
  return until;
}

Status PgStore::AddLoginFailure(const std::string& key, int64_t at, int64_t forget_before) {
  PgStatement forget(conn_, "DELETE FROM login_failures WHERE at < ?");
  forget.Bind(1, forget_before);
  if (!forget.Run()) return Error{forget.error()};
  PgStatement unblock(conn_, "DELETE FROM login_blocks WHERE blocked_until < ?");
  unblock.Bind(1, forget_before);
  if (!unblock.Run()) return Error{unblock.error()};
  PgStatement s(conn_, "INSERT INTO login_failures (key, at) VALUES (?, ?)");
  s.Bind(1, key).Bind(2, at);
  if (!s.Run()) return Error{s.error()};
  return Status::Ok();
}

Result<int64_t> PgStore::CountLoginFailures(const std::string& key, int64_t since) {
  PgStatement s(conn_, "SELECT COUNT(*) FROM login_failures WHERE key = ? AND at > ?");
  s.Bind(1, key).Bind(2, since);
  int64_t count = s.Step() ? s.Int(0) : 0;
  if (s.failed()) return Error{s.error()};
  return count;
}

Status PgStore::BlockLogin(const std::string& key, int64_t until) {
  PgStatement s(conn_,
                    "INSERT INTO login_blocks (key, blocked_until) VALUES (?, ?) "
                    "ON CONFLICT(key) DO UPDATE SET blocked_until = excluded.blocked_until");
  s.Bind(1, key).Bind(2, until);
  if (!s.Run()) return Error{s.error()};
  PgStatement forget(conn_, "DELETE FROM login_failures WHERE key = ?");
  forget.Bind(1, key);
  if (!forget.Run()) return Error{forget.error()};
  return Status::Ok();
}

Status PgStore::ClearLoginFailures(const std::string& key, int64_t now) {
  PgStatement s(conn_, "DELETE FROM login_failures WHERE key = ?");
  s.Bind(1, key);
  if (!s.Run()) return Error{s.error()};
  PgStatement unblock(conn_, "DELETE FROM login_blocks WHERE key = ? AND blocked_until <= ?");
  unblock.Bind(1, key).Bind(2, now);
  if (!unblock.Run()) return Error{unblock.error()};
  return Status::Ok();
}

}  // namespace zserver
