// Validation codes, the outbox and plain settings.
#include "storage/sql_rows.h"
#include "storage/sql_store.h"

namespace zserver {

template <class Backend>
Result<std::optional<ValidationCode>> SqlStore<Backend>::FindCode(int64_t product_id,
                                                                  const std::string& purpose) {
  Statement s(connection_,
              "SELECT product_id, purpose, payload, code_hash, expires_at, tries_left "
              "FROM validation_codes WHERE product_id = ? AND purpose = ?");
  s.Bind(1, product_id).Bind(2, purpose);
  std::optional<ValidationCode> found;
  if (s.Step())
    found = ValidationCode{s.Int(0), s.Text(1), s.Text(2), s.Text(3), s.Int(4), s.Int(5)};
  if (s.failed()) return Error{s.error()};
  return found;
}

template <class Backend>
Status SqlStore<Backend>::PutCode(const ValidationCode& code) {
  Statement s(connection_,
              "INSERT INTO validation_codes (product_id, purpose, payload, code_hash, "
              "expires_at, tries_left) VALUES (?,?,?,?,?,?) "
              "ON CONFLICT(product_id, purpose) DO UPDATE SET payload=excluded.payload, "
              "code_hash=excluded.code_hash, expires_at=excluded.expires_at, "
              "tries_left=excluded.tries_left");
  s.Bind(1, code.product_id)
      .Bind(2, code.purpose)
      .Bind(3, code.payload)
      .Bind(4, code.code)
      .Bind(5, code.expires_at)
      .Bind(6, code.tries_left);
  if (!s.Run()) return Error{s.error()};
  return Status::Ok();
}

template <class Backend>
Status SqlStore<Backend>::DeleteCode(int64_t product_id, const std::string& purpose) {
  Statement s(connection_, "DELETE FROM validation_codes WHERE product_id = ? AND purpose = ?");
  s.Bind(1, product_id).Bind(2, purpose);
  if (!s.Run()) return Error{s.error()};
  return Status::Ok();
}

template <class Backend>
Result<int64_t> SqlStore<Backend>::InsertOutbox(const OutboxMessage& m) {
  Statement s(connection_,
              "INSERT INTO outbox (created, channel, recipient, subject, body, sent_at) "
              "VALUES (?,?,?,?,?,?) RETURNING id");
  s.Bind(1, m.created)
      .Bind(2, m.channel)
      .Bind(3, m.recipient)
      .Bind(4, m.subject)
      .Bind(5, m.body)
      .Bind(6, static_cast<int64_t>(m.deliver ? 0 : -1));
  return InsertedId(s);
}

template <class Backend>
Result<std::vector<OutboxMessage>> SqlStore<Backend>::ListOutbox(int64_t after_id) {
  Statement s(connection_,
              "SELECT id, created, channel, recipient, subject, body, attempts FROM outbox "
              "WHERE id > ? ORDER BY id");
  s.Bind(1, after_id);
  std::vector<OutboxMessage> out;
  while (s.Step())
    out.push_back(OutboxMessage{s.Int(0), s.Text(1), s.Text(2), s.Text(3), s.Text(4), s.Text(5),
                                false, s.Int(6)});
  if (s.failed()) return Error{s.error()};
  return out;
}

template <class Backend>
Result<std::optional<std::string>> SqlStore<Backend>::GetSetting(const std::string& key) {
  Statement s(connection_, "SELECT value FROM settings WHERE key = ?");
  s.Bind(1, key);
  std::optional<std::string> found;
  if (s.Step()) found = s.Text(0);
  if (s.failed()) return Error{s.error()};
  return found;
}

template <class Backend>
Status SqlStore<Backend>::SetSetting(const std::string& key, const std::string& value) {
  Statement s(connection_,
              "INSERT INTO settings (key, value) VALUES (?, ?) "
              "ON CONFLICT(key) DO UPDATE SET value=excluded.value");
  s.Bind(1, key).Bind(2, value);
  if (!s.Run()) return Error{s.error()};
  return Status::Ok();
}

}  // namespace zserver
