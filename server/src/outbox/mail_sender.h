// Hands outbox e-mails to an SMTP server through libcurl, on a thread of its
// own so that no request waits for the mail server. The sender takes the
// e-mails from the outbox tables for a while before it sends them, so that of
// several server processes on one database only one sends each message: it
// delivers a taken message only while the taking has time left for a whole
// delivery, so that no other sender can have taken it again. A sent message
// is marked as such. A delivery failure is logged (recipient and
// reason only); the message is tried again once its taking runs out.
#pragma once

#include <condition_variable>
#include <vector>
#include <mutex>
#include <string>
#include <thread>

#include "clock/clock.h"
#include "domain/records.h"
#include "storage/repository.h"

namespace zserver {

struct SmtpSettings {
  std::string url;   // "smtp://host:port" or "smtps://host:port"
  std::string from;  // sender address
  std::string username;
  std::string password;  // from the environment, never from the command line
};

class MailSender {
 public:
  // Sends the e-mails of the outboxes of `sources`, which outlive the sender.
  MailSender(SmtpSettings settings, std::vector<Repository*> sources, TimeSource now);
  ~MailSender();
  MailSender(const MailSender&) = delete;
  MailSender& operator=(const MailSender&) = delete;

  // Looks at the outboxes now rather than at the next round.
  void Wake();

 private:
  void Run();
  // Sends what it can take from one outbox; false when there was nothing.
  bool SendFrom(Repository& source);
  bool Deliver(const OutboxMessage& message);

  SmtpSettings settings_;
  std::vector<Repository*> sources_;
  TimeSource now_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool woken_ = false;
  bool stopping_ = false;
  std::thread worker_;
};

}  // namespace zserver
