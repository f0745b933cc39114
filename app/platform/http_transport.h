// HTTP client of the platform: GET of a URL, POST of a form (URL-encoded when
// it holds only text fields, multipart when it holds a file), each with a
// time-out in seconds. Nothing blocks: Start hands the request to the network
// layer, and the frame loop calls Poll once per frame, which moves every
// transfer on and refreshes what each request reports.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zw {

// One field of a form. A file field is sent as a part named after its field
// with ".dat" appended, of content type "application/octet-stream".
struct HttpFormField {
  std::string name;
  std::string value;  // the text, or the file's bytes
  bool is_file = false;
};
using HttpForm = std::vector<HttpFormField>;

inline bool FormHoldsFile(const HttpForm& form) {
  for (const HttpFormField& f : form) {
    if (f.is_file) return true;
  }
  return false;
}

enum class HttpMethod { Get, Post };

struct HttpRequestParams {
  HttpMethod method = HttpMethod::Get;
  std::string url;
  HttpForm form;               // POST only; an empty form posts an empty body
  double timeout_seconds = 0;  // the whole exchange; 0: no limit
};

// What the transport reports of one request, refreshed by Poll.
struct HttpProgress {
  bool done = false;           // the exchange is over, whichever way it ended
  bool network_error = false;  // no complete reply: refused, unreachable, timed out, cut short
  bool http_error = false;     // a reply with a status of 400 or more
  long status = 0;             // the reply's HTTP status, 0 without a reply
  std::string error;           // description when network_error or http_error
  std::string body;            // the reply body as received (also on an HTTP error)
  std::uint64_t bytes_sent = 0;      // request body bytes sent
  std::uint64_t bytes_received = 0;  // reply body bytes received
};

// One request in flight. Destroying it cancels the transfer when it is not
// over. REQUIRES: destroyed before the transport that made it.
class HttpRequest {
 public:
  virtual ~HttpRequest() = default;
  virtual const HttpProgress& progress() const = 0;
};

class HttpTransport {
 public:
  virtual ~HttpTransport() = default;
  // Hands the request to the network layer and returns at once; what it
  // reports changes only in Poll. Returns nullptr when the request cannot be
  // made at all (nothing was sent).
  virtual std::unique_ptr<HttpRequest> Start(HttpRequestParams params) = 0;
  // Moves every transfer on without blocking. Called once per frame.
  virtual void Poll() = 0;
};

}  // namespace zw
