// The desktop HTTP transport: libcurl's multi interface, moved on by Poll
// once per frame on the caller's thread. HTTPS always verifies the server's
// certificate and host name; only http and https URLs are fetched, and
// redirects stay within those two schemes.
#pragma once

#include <chrono>
#include <memory>
#include <unordered_set>

#include "platform/http_transport.h"

typedef void CURLM;

namespace zw {

class CurlRequest;

class CurlTransport : public HttpTransport {
 public:
  CurlTransport();
  ~CurlTransport() override;
  CurlTransport(const CurlTransport&) = delete;
  CurlTransport& operator=(const CurlTransport&) = delete;

  // False when libcurl could not be set up; Start then returns nullptr.
  bool ok() const { return multi_ != nullptr; }

  std::unique_ptr<HttpRequest> Start(HttpRequestParams params) override;
  void Poll() override;

  // Moves the transfers on while waiting, for up to `timeout_ms`, until one
  // of them is over (what it reports changes only at the next Poll). Returns
  // true as soon as one is over, false when the time has passed; with
  // nothing in flight it only sleeps. The frame loop waits here between frames.
  bool WaitForCompletion(int timeout_ms);

  // How many requests the last Poll found over.
  int FinishedInLastPoll() const { return finished_in_last_poll_; }

  // The number of requests handed to libcurl and not yet over.
  int InFlight() const { return static_cast<int>(active_.size()); }

 private:
  friend class CurlRequest;
  void Forget(CurlRequest* request);
  // One step of every transfer.
  void Perform(int& running);
  // True when no step can move anything: no request started and no socket
  // stirred since the last step (a whole wait saw none), and no timer of
  // libcurl is due. A socket that stirs after that wait wakes the next one.
  bool NothingToStep() const;

  CURLM* multi_ = nullptr;
  std::unordered_set<CurlRequest*> active_;
  int finished_in_last_poll_ = 0;
  bool started_since_perform_ = false;  // a request was added after the last step
  bool quiet_since_perform_ = false;    // a wait after the last step timed out with no socket ready
  std::chrono::steady_clock::time_point timer_due_;  // libcurl's next timer, as of the last step
};

}  // namespace zw
