// Delivery of the outbox: taking messages for one sender and marking them sent.
#include "storage/sql_rows.h"
#include "storage/sql_store.h"

namespace zserver {

template <class Backend>
Result<std::vector<OutboxMessage>> SqlStore<Backend>::TakeOutbox(const std::string& channel,
                                                                 int64_t now, int64_t taken_until,
                                                                 int limit) {
  Statement s(connection_,
              "SELECT id, created, channel, recipient, subject, body, attempts FROM outbox "
              "WHERE sent_at = 0 AND channel = ? AND taken_until <= ? AND attempts < ? "
              "ORDER BY id LIMIT ?");
  s.Bind(1, channel).Bind(2, now).Bind(3, kOutboxAttempts).Bind(4, static_cast<int64_t>(limit));
  std::vector<OutboxMessage> out;
  while (s.Step())
    out.push_back(OutboxMessage{s.Int(0), s.Text(1), s.Text(2), s.Text(3), s.Text(4), s.Text(5),
                                true, s.Int(6) + 1});
  if (s.failed()) return Error{s.error()};
  for (const OutboxMessage& m : out) {
    Statement take(connection_, "UPDATE outbox SET taken_until = ?, attempts = ? WHERE id = ?");
    take.Bind(1, taken_until).Bind(2, m.attempts).Bind(3, m.id);
    if (!take.Run()) return Error{take.error()};
  }
  return out;
}

template <class Backend>
Status SqlStore<Backend>::MarkOutboxSent(int64_t id, int64_t at) {
  Statement s(connection_, "UPDATE outbox SET sent_at = ? WHERE id = ?");
  s.Bind(1, at).Bind(2, id);
  if (!s.Run()) return Error{s.error()};
  return Status::Ok();
}

}  // namespace zserver
