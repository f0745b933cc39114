// The desktop HTTP transport: libcurl's multi interface driven through its
// sockets and its timer, moved on by Poll once per frame on the caller's
// thread and by the frame loop's wait between frames. The transfers'
// sockets sit in one epoll set kept for the transport's life, so a wait in
// which nothing stirs is one epoll wait and no call into libcurl. HTTPS
// always verifies the server's certificate and host name; only http and
// https URLs are fetched, and redirects stay within those two schemes.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/http_transport.h"

typedef void CURLM;
struct curl_sockaddr;

namespace zw {

class CurlRequest;

class CurlTransport : public HttpTransport {
 public:
  using Clock = std::chrono::steady_clock;

  CurlTransport();
  ~CurlTransport() override;
  CurlTransport(const CurlTransport&) = delete;
  CurlTransport& operator=(const CurlTransport&) = delete;

  // False when libcurl or the epoll set could not be set up; Start then returns nullptr.
  bool ok() const { return multi_ != nullptr; }

  std::unique_ptr<HttpRequest> Start(HttpRequestParams params) override;
  void Poll() override;

  // Moves the transfers on while waiting, until `deadline` or until one of
  // them is over (what it reports changes only at the next Poll). Returns
  // true as soon as one is over, false when the time has passed; with
  // nothing in flight it only sleeps. The frame loop waits here between frames.
  bool WaitUntil(Clock::time_point deadline);
  // The same for up to `timeout_ms`.
  bool WaitForCompletion(int timeout_ms);

  // How many requests the last Poll found over.
  int FinishedInLastPoll() const { return finished_in_last_poll_; }

  // The number of requests handed to libcurl and not yet over.
  int InFlight() const { return static_cast<int>(active_.size()); }

 private:
  friend class CurlRequest;
  struct Finished {
    CurlRequest* request;
    int result;
  };
  // What the epoll set holds of one descriptor.
  struct Watch {
    bool in_set = false;
    bool opened_here = false;  // a connection's socket, closed through CloseSocket
    bool idle = false;         // libcurl no longer waits on it, but it stays open
    std::uint32_t events = 0;
  };
  static int OnSocket(void* easy, int socket, int what, void* self, void* socket_data);
  static int OnTimer(CURLM* multi, long timeout_ms, void* self);
  static int OpenSocket(void* self, int purpose, curl_sockaddr* address);
  static int CloseSocket(void* self, int socket);
  Watch& WatchOf(int socket);

  void Forget(CurlRequest* request);
  // Hands libcurl what happened on `socket` (or its timer), then files the
  // transfers it reports over for the next Poll.
  void Act(int socket, int events);
  // Acts on libcurl's timer when it is due.
  void ActOnDueTimer(Clock::time_point now);
  // Waits up to `timeout` for sockets to stir and acts on each that did;
  // returns how many did.
  int ActOnSockets(Clock::duration timeout);

  CURLM* multi_ = nullptr;
  int epoll_ = -1;
  std::unordered_set<CurlRequest*> active_;
  std::vector<Finished> finished_;  // over, reported at the next Poll
  std::vector<Watch> watches_;       // by descriptor
  int finished_in_last_poll_ = 0;
  bool swept_since_poll_ = false;  // the last wait acted on every socket that had stirred
  Clock::time_point timer_due_ = Clock::time_point::max();  // libcurl's timer
};

}  // namespace zw
