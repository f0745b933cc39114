/*
 * Plays scripted outcomes against a clock and a poll counter instead of a network. Start picks the
 * reply at once, records the request in sent_ and hands the caller a Request that stays listed in
 * live_ until it is destroyed. Poll then tries to settle each unfinished one, so a request makes
 * progress there and not inside Start. Requests and transport point at each other, and whichever
 * is destroyed first unhooks itself from the other.
 */
#include "platform/testing/scripted_http.h"

#include <algorithm>

#include "platform/clock.h"

namespace zw {

ScriptedReply ScriptedReply::Ok(std::string body) { return Status(200, std::move(body)); }

ScriptedReply ScriptedReply::Status(long status, std::string body) {
  ScriptedReply r;
  r.status = status;
  r.body = std::move(body);
  return r;
}

ScriptedReply ScriptedReply::Refused() {
  ScriptedReply r;
  r.outcome = Outcome::Refused;
  r.status = 0;
  return r;
}

ScriptedReply ScriptedReply::TimedOut() {
  ScriptedReply r;
  // This outcome is never due in Settle: the request ends when its own time-out passes, and with a
  // time-out of 0 it stays open.
  r.outcome = Outcome::TimedOut;
  r.status = 0;
  return r;
}

ScriptedReply ScriptedReply::Truncated(std::string partial_body) {
  ScriptedReply r;
  r.outcome = Outcome::Truncated;
  r.body = std::move(partial_body);
  return r;
}

ScriptedReply ScriptedReply::AfterFrames(int frames) const {
  ScriptedReply r = *this;
  r.delay_frames = frames;
  return r;
}

ScriptedReply ScriptedReply::AfterSeconds(double seconds) const {
  ScriptedReply r = *this;
  r.delay_seconds = seconds;
  return r;
}

bool SentRequest::HasField(std::string_view name) const {
  return std::any_of(params.form.begin(), params.form.end(), [&](const HttpFormField& f) { return f.name == name; });
}

std::string SentRequest::Field(std::string_view name) const {
  for (const HttpFormField& f : params.form) {
    if (f.name == name) return f.value;
  }
  return "";
}

class ScriptedHttp::Request : public HttpRequest {
 public:
  Request(ScriptedHttp& transport, std::size_t index, ScriptedReply reply)
      : transport_(&transport), index_(index), reply_(std::move(reply)) {}
  // Destroying an unfinished request marks its record cancelled. Leaving live_ keeps Poll from
  // reaching a dead pointer.
  ~Request() override {
    if (!transport_) return;
    if (!progress_.done) transport_->sent_[index_].cancelled = true;
    std::erase(transport_->live_, this);
  }
  const HttpProgress& progress() const override { return progress_; }

 private:
  friend class ScriptedHttp;
  ScriptedHttp* transport_;
  std::size_t index_;
  ScriptedReply reply_;
  HttpProgress progress_;
};

ScriptedHttp::ScriptedHttp(const Clock& clock) : clock_(clock) {}

ScriptedHttp::~ScriptedHttp() {
  // A request may outlive the transport; with the pointer cleared, its destructor touches nothing
  // here.
  for (Request* r : live_) r->transport_ = nullptr;
}

void ScriptedHttp::Queue(std::string url_part, ScriptedReply reply) {
  queued_.emplace_back(std::move(url_part), std::move(reply));
}

void ScriptedHttp::Always(std::string url_part, ScriptedReply reply) {
  for (auto& entry : always_) {
    if (entry.first == url_part) {
      entry.second = std::move(reply);
      return;
    }
  }
  always_.emplace_back(std::move(url_part), std::move(reply));
}

bool ScriptedHttp::ForgetSent() {
  // Unfinished requests find their records by index, so the records stay while any request object
  // exists, even a finished one.
  if (!live_.empty()) return false;
  sent_.clear();
  return true;
}

ScriptedReply ScriptedHttp::Choose(const SentRequest& request) {
  if (responder_) {
    // An empty optional falls through to the queued replies, then to the standing ones.
    if (std::optional<ScriptedReply> reply = responder_(request)) return *reply;
  }
  const std::string& url = request.params.url;
  for (auto it = queued_.begin(); it != queued_.end(); ++it) {
    if (url.find(it->first) != std::string::npos) {
      // The reply is moved out before erase destroys its entry; a queued reply serves one request.
      ScriptedReply reply = std::move(it->second);
      queued_.erase(it);
      return reply;
    }
  }
  // Entries are tried in the order their parts were first added, so an early "" entry hides those
  // added later.
  for (const auto& entry : always_) {
    if (url.find(entry.first) != std::string::npos) return entry.second;
  }
  return unscripted_;
}

std::unique_ptr<HttpRequest> ScriptedHttp::Start(HttpRequestParams params) {
  if (fail_to_start) return nullptr;
  SentRequest sent;
  sent.params = std::move(params);
  sent.sent_at = clock_.Seconds();
  sent.sent_poll = polls_;
  ScriptedReply reply = Choose(sent);
  sent_.push_back(std::move(sent));
  // An index, not a pointer, ties the request to its record, because sent_ may reallocate as it
  // grows.
  auto request = std::make_unique<Request>(*this, sent_.size() - 1, std::move(reply));
  live_.push_back(request.get());
  return request;
}

void ScriptedHttp::Poll() {
  ++polls_;
  for (Request* r : live_) {
    if (!r->progress_.done) Settle(*r);
  }
}

void ScriptedHttp::Settle(Request& request) {
  const SentRequest& sent = sent_[request.index_];
  const ScriptedReply& reply = request.reply_;
  HttpProgress& p = request.progress_;
  const double elapsed = clock_.Seconds() - sent.sent_at;
  const double timeout = sent.params.timeout_seconds;
  // A reply delayed up to the time-out or beyond loses to it: with a time-out of 10, a delay of 10
  // times out while 9.5 can still arrive.
  const bool outlives_timeout = timeout > 0 && reply.delay_seconds >= timeout;
  // Both delays must have passed: sent after poll 4 with delay_frames 2, a request gets its reply
  // at poll 7 at the earliest.
  const bool due = reply.outcome != ScriptedReply::Outcome::TimedOut && !outlives_timeout &&
                   polls_ - sent.sent_poll > reply.delay_frames && elapsed >= reply.delay_seconds;
  if (!due) {
    if (timeout > 0 && elapsed >= timeout) {
      p.network_error = true;
      p.error = kTimedOutDescription;
      p.done = true;
    }
    return;
  }
  if (sent.params.method == HttpMethod::Post) {
    for (const HttpFormField& f : sent.params.form) p.bytes_sent += f.name.size() + f.value.size();
  }
  switch (reply.outcome) {
    case ScriptedReply::Outcome::Refused:
      p.network_error = true;
      p.error = kRefusedDescription;
      // Drops the count made above, since a refused connection carries no form.
      p.bytes_sent = 0;
      break;
    case ScriptedReply::Outcome::Truncated:
      p.network_error = true;
      p.error = kTruncatedDescription;
      p.status = reply.status;
      p.body = reply.body;
      p.bytes_received = reply.body.size();
      break;
    case ScriptedReply::Outcome::Reply:
    case ScriptedReply::Outcome::TimedOut:
      p.status = reply.status;
      p.body = reply.body;
      p.bytes_received = reply.body.size();
      if (reply.status >= 400) {
        p.http_error = true;
        p.error = "HTTP error " + std::to_string(reply.status);
      }
      break;
  }
  p.done = true;
}

std::size_t ScriptedHttp::CountSent(std::string_view url_part) const {
  return std::count_if(sent_.begin(), sent_.end(),
                       [&](const SentRequest& s) { return s.params.url.find(url_part) != std::string::npos; });
}

std::size_t ScriptedHttp::InFlight() const {
  return std::count_if(live_.begin(), live_.end(), [](const Request* r) { return !r->progress_.done; });
}

}  // namespace zw
