// Hands outbox e-mails to an SMTP server through libcurl, on a thread of its
// own so that no request waits for the mail server. A delivery failure is
// logged (recipient and reason only); the outbox keeps the message.
#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

#include "domain/records.h"

namespace zserver {

struct SmtpSettings {
  std::string url;   // "smtp://host:port" or "smtps://host:port"
  std::string from;  // sender address
  std::string username;
  std::string password;  // from the environment, never from the command line
};

class MailSender {
 public:
  explicit MailSender(SmtpSettings settings);
  ~MailSender();
  MailSender(const MailSender&) = delete;
  MailSender& operator=(const MailSender&) = delete;

  void Enqueue(const OutboxMessage& message);

 private:
  void Run();
  void Deliver(const OutboxMessage& message);

  SmtpSettings settings_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<OutboxMessage> queue_;
  bool stopping_ = false;
  std::thread worker_;
};

}  // namespace zserver
