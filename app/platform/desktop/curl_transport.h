// The desktop HTTP transport: libcurl's multi interface, moved on by Poll
// once per frame on the caller's thread. HTTPS always verifies the server's
// certificate and host name; only http and https URLs are fetched, and
// redirects stay within those two schemes.
#pragma once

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

  // Sleeps until some transfer has activity or `timeout_ms` has passed. For
  // loops that have nothing else to do (benchmarks, tests); the frame loop
  // never calls it.
  void WaitForActivity(int timeout_ms);

  // The number of requests handed to libcurl and not yet over.
  int InFlight() const { return static_cast<int>(active_.size()); }

 private:
  friend class CurlRequest;
  void Forget(CurlRequest* request);

  CURLM* multi_ = nullptr;
  std::unordered_set<CurlRequest*> active_;
};

}  // namespace zw
