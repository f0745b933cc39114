/*
 * Stores one message as an outbox row through the caller's store and wakes the mail sender if the
 * row is meant for it.
 */
#include "outbox/outbox.h"

#include "outbox/mail_sender.h"

namespace zserver {

Status QueueMessage(Store& store, Dataset& dataset, const std::string& channel,
                    const std::string& recipient, const std::string& subject,
                    const std::string& body) {
  OutboxMessage message;
  message.created = dataset.clock.BusinessNowText();
  message.channel = channel;
  message.recipient = recipient;
  message.subject = subject;
  message.body = body;
  // Other channels, and e-mails without a configured sender, are stored too, with this flag false.
  message.deliver = dataset.mail != nullptr && channel == "email";
  auto id = store.InsertOutbox(message);
  if (!id) return Error{id.error()};
  // The sender finds the message once the transaction is committed.
  if (message.deliver) dataset.mail->Wake();
  return Status::Ok();
}

}  // namespace zserver
