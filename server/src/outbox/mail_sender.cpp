#include "outbox/mail_sender.h"

#include <curl/curl.h>

#include <cstdio>
#include <chrono>
#include <cstring>

#include "util/text.h"

namespace zserver {
namespace {

constexpr auto kRound = std::chrono::seconds(1);  // between looks at the outboxes
constexpr int64_t kTakeSeconds = 300;              // a taken message waits this long for its sender
constexpr long kSendSeconds = 30;                  // the longest one delivery may last
// For the clocks of the processes, which differ a little, and the database's
// round trips around a delivery.
constexpr int64_t kMarginSeconds = 30;
// As many as can be delivered at the longest within a taking: another sender
// takes again a message whose taking ran out, so none is delivered later.
constexpr int kTakeAtOnce = static_cast<int>((kTakeSeconds - kMarginSeconds) / kSendSeconds);

struct Upload {
  std::string data;
  size_t offset = 0;
};

// libcurl calls this until it returns 0, which ends the upload. With 100 bytes of data and room
// for 64, the calls return 64, 36 and 0.
size_t ReadPayload(char* buffer, size_t size, size_t count, void* user) {
  auto* upload = static_cast<Upload*>(user);
  size_t room = size * count;
  size_t left = upload->data.size() - upload->offset;
  size_t n = left < room ? left : room;
  std::memcpy(buffer, upload->data.data() + upload->offset, n);
  upload->offset += n;
  return n;
}

// Header values come from stored data: keep them on one line.
std::string OneLine(const std::string& text) {
  std::string out;
  // A line break left in a value would end its header and start another one.
  for (char c : text) out += (c == '\r' || c == '\n') ? ' ' : c;
  return out;
}

// One line for a message whose last attempt this was.
void SayGivenUp(const OutboxMessage& message) {
  if (message.attempts < kOutboxAttempts) return;
  std::fprintf(stderr, "mail to %s given up after %lld attempts\n",
               SafeForLog(message.recipient, 80).c_str(), static_cast<long long>(message.attempts));
}

}  // namespace

MailSender::MailSender(SmtpSettings settings, std::vector<Repository*> sources, TimeSource now)
    : settings_(std::move(settings)), sources_(std::move(sources)), now_(std::move(now)) {
  curl_global_init(CURL_GLOBAL_DEFAULT);
  // Started last, since Run uses the settings, sources and clock set above.
  worker_ = std::thread([this] { Run(); });
}

MailSender::~MailSender() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  // Waits for the batch in hand: the worker looks at stopping_ only between batches and rounds.
  worker_.join();
}

void MailSender::Wake() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // The flag outlasts the notification: a call made while the worker is sending makes its next
    // wait return at once.
    woken_ = true;
  }
  wake_.notify_one();
}

void MailSender::Run() {
  while (true) {
    {
      std::unique_lock<std::mutex> lock(mutex_);
      wake_.wait_for(lock, kRound, [this] { return stopping_ || woken_; });
      if (stopping_) return;
      woken_ = false;
    }
    for (Repository* source : sources_) {
      while (SendFrom(*source)) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (stopping_) return;
      }
    }
  }
}

bool MailSender::SendFrom(Repository& source) {
  std::vector<OutboxMessage> taken;
  int64_t now = now_();
  Status took = source.Transact([&](Store& store) {
    auto messages = store.TakeOutbox("email", now, now + kTakeSeconds, kTakeAtOnce);
    if (!messages) return false;
    taken = std::move(messages.value());
    return true;
  });
  if (!took) {
    std::fprintf(stderr, "the outbox cannot be read: %s\n", took.error().c_str());
    return false;
  }
  const int64_t taken_until = now + kTakeSeconds;
  for (size_t i = 0; i < taken.size(); ++i) {
    const OutboxMessage& message = taken[i];
    // A slow mail server used the taking up: the rest is taken again, by
    // this sender or another, once it runs out.
    if (taken_until - now_() < kSendSeconds + kMarginSeconds) {
      for (size_t j = i; j < taken.size(); ++j) SayGivenUp(taken[j]);
      break;
    }
    if (!Deliver(message)) {  // taken again once the taking runs out, unless given up
      SayGivenUp(message);
      continue;
    }
    Status marked = source.Transact([&](Store& store) {
      return store.MarkOutboxSent(message.id, now_()).ok();
    });
    if (!marked) std::fprintf(stderr, "a sent message cannot be marked: %s\n", marked.error().c_str());
  }
  return static_cast<int>(taken.size()) == kTakeAtOnce;
}

bool MailSender::Deliver(const OutboxMessage& message) {
  CURL* curl = curl_easy_init();
  if (curl == nullptr) return false;
  Upload upload;
  upload.data = "From: <" + OneLine(settings_.from) + ">\r\nTo: <" + OneLine(message.recipient) +
                ">\r\nSubject: " + OneLine(message.subject) + "\r\n\r\n" + message.body + "\r\n";
  curl_slist* recipients = curl_slist_append(nullptr, ("<" + OneLine(message.recipient) + ">").c_str());
  curl_easy_setopt(curl, CURLOPT_URL, settings_.url.c_str());
  curl_easy_setopt(curl, CURLOPT_MAIL_FROM, ("<" + OneLine(settings_.from) + ">").c_str());
  curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, recipients);
  curl_easy_setopt(curl, CURLOPT_READFUNCTION, ReadPayload);
  curl_easy_setopt(curl, CURLOPT_READDATA, &upload);
  curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, kSendSeconds);
  curl_easy_setopt(curl, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_TRY));
  if (!settings_.username.empty()) {
    curl_easy_setopt(curl, CURLOPT_USERNAME, settings_.username.c_str());
    curl_easy_setopt(curl, CURLOPT_PASSWORD, settings_.password.c_str());
  }
  CURLcode result = curl_easy_perform(curl);
  if (result != CURLE_OK) {
    std::fprintf(stderr, "mail to %s not delivered: %s\n",
                 SafeForLog(message.recipient, 80).c_str(), curl_easy_strerror(result));
  }
  curl_slist_free_all(recipients);
  curl_easy_cleanup(curl);
  return result == CURLE_OK;
}

}  // namespace zserver
