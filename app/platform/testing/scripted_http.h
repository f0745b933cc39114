// An HTTP transport for tests: every request gets the next scripted reply
// whose URL pattern it contains, after a delay in frames (Poll calls) or in
// seconds of the given clock. Replies may be bodies with a status, refused
// connections, time-outs (silent until the request's own time-out passes) or
// bodies cut short. Every request sent is recorded.
//
// Error descriptions follow libcurl's wording, so that tests read the same
// texts the desktop build shows.
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/http_transport.h"

namespace zw {

class Clock;

struct ScriptedReply {
  enum class Outcome { Reply, Refused, TimedOut, Truncated };
  Outcome outcome = Outcome::Reply;
  long status = 200;
  std::string body;       // the body, or the part received before the cut
  int delay_frames = 0;   // Poll calls after the first one before the outcome
  double delay_seconds = 0;

  static ScriptedReply Ok(std::string body);
  static ScriptedReply Status(long status, std::string body = "");
  static ScriptedReply Refused();
  static ScriptedReply TimedOut();
  static ScriptedReply Truncated(std::string partial_body);
  ScriptedReply AfterFrames(int frames) const;
  ScriptedReply AfterSeconds(double seconds) const;
};

inline constexpr const char* kRefusedDescription = "Couldn't connect to server";
inline constexpr const char* kTimedOutDescription = "Timeout was reached";
inline constexpr const char* kTruncatedDescription = "Transferred a partial file";

// A request as the transport received it.
struct SentRequest {
  HttpRequestParams params;
  double sent_at = 0;   // clock seconds
  long sent_poll = 0;   // Poll calls made before it was sent
  bool cancelled = false;  // destroyed before its outcome
  bool HasField(std::string_view name) const;
  std::string Field(std::string_view name) const;  // "" when absent
};

class ScriptedHttp : public HttpTransport {
 public:
  // REQUIRES: `clock` outlives the transport.
  explicit ScriptedHttp(const Clock& clock);
  ~ScriptedHttp() override;
  ScriptedHttp(const ScriptedHttp&) = delete;
  ScriptedHttp& operator=(const ScriptedHttp&) = delete;

  // The next request whose URL contains `url_part` ("" matches every URL)
  // gets `reply`; queued replies are taken in order.
  void Queue(std::string url_part, ScriptedReply reply);
  // Every request whose URL contains `url_part` and finds no queued reply
  // gets `reply`. Later calls for the same part replace earlier ones.
  void Always(std::string url_part, ScriptedReply reply);
  // Asked first for every request; a reply it gives wins over the scripts.
  using Responder = std::function<std::optional<ScriptedReply>(const SentRequest&)>;
  void SetResponder(Responder responder) { responder_ = std::move(responder); }
  // What a request without any script gets (a refused connection unless set).
  void SetUnscripted(ScriptedReply reply) { unscripted_ = std::move(reply); }
  // Start returns nullptr (the request cannot be made) while set.
  bool fail_to_start = false;

  std::unique_ptr<HttpRequest> Start(HttpRequestParams params) override;
  void Poll() override;

  const std::vector<SentRequest>& sent() const { return sent_; }
  // Requests sent whose URL contains `url_part`.
  std::size_t CountSent(std::string_view url_part = "") const;
  // Requests started and neither over nor cancelled.
  std::size_t InFlight() const;
  long polls() const { return polls_; }
  // Forgets the requests sent, when none is in flight (a long run, such as
  // a fuzz run, would keep them all); false when some still are.
  bool ForgetSent();

 private:
  class Request;
  friend class Request;
  ScriptedReply Choose(const SentRequest& request);
  void Settle(Request& request);

  const Clock& clock_;
  std::deque<std::pair<std::string, ScriptedReply>> queued_;
  std::vector<std::pair<std::string, ScriptedReply>> always_;
  Responder responder_;
  ScriptedReply unscripted_ = ScriptedReply::Refused();
  std::vector<SentRequest> sent_;
  std::vector<Request*> live_;
  long polls_ = 0;
};

}  // namespace zw
