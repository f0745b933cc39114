#include "platform/desktop/curl_transport.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include <curl/curl.h>

#include <mutex>
#include <string>
#include <vector>

namespace zw {

namespace {

void InitCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

size_t AppendBody(char* data, size_t size, size_t count, void* user) {
  static_cast<std::string*>(user)->append(data, size * count);
  return size * count;
}

}  // namespace

class CurlRequest : public HttpRequest {
 public:
  CurlRequest(CurlTransport& transport, CURL* easy) : transport_(&transport), easy_(easy) {
    error_buffer_[0] = '\0';
  }
  ~CurlRequest() override {
    if (transport_) transport_->Forget(this);
    if (mime_) curl_mime_free(mime_);
    curl_easy_cleanup(easy_);
  }
  CurlRequest(const CurlRequest&) = delete;
  CurlRequest& operator=(const CurlRequest&) = delete;

  const HttpProgress& progress() const override { return progress_; }

  // Sets every option of the exchange. False when libcurl refuses one.
  bool Configure(const HttpRequestParams& params) {
    bool ok = true;
    auto set = [&ok](CURLcode code) { ok = ok && code == CURLE_OK; };
    set(curl_easy_setopt(easy_, CURLOPT_URL, params.url.c_str()));
    set(curl_easy_setopt(easy_, CURLOPT_PRIVATE, this));
    set(curl_easy_setopt(easy_, CURLOPT_NOSIGNAL, 1L));
    set(curl_easy_setopt(easy_, CURLOPT_ERRORBUFFER, error_buffer_));
    set(curl_easy_setopt(easy_, CURLOPT_WRITEFUNCTION, &AppendBody));
    set(curl_easy_setopt(easy_, CURLOPT_WRITEDATA, &progress_.body));
    // A URL may come from the settings: fetch nothing but the web's two schemes.
    set(curl_easy_setopt(easy_, CURLOPT_PROTOCOLS_STR, "http,https"));
    set(curl_easy_setopt(easy_, CURLOPT_REDIR_PROTOCOLS_STR, "http,https"));
    set(curl_easy_setopt(easy_, CURLOPT_FOLLOWLOCATION, 1L));
    set(curl_easy_setopt(easy_, CURLOPT_MAXREDIRS, 10L));
    // Verification of the server is never turned off.
    set(curl_easy_setopt(easy_, CURLOPT_SSL_VERIFYPEER, 1L));
    set(curl_easy_setopt(easy_, CURLOPT_SSL_VERIFYHOST, 2L));
    if (params.timeout_seconds > 0) {
      set(curl_easy_setopt(easy_, CURLOPT_TIMEOUT_MS, static_cast<long>(params.timeout_seconds * 1000.0)));
    }
    if (params.method == HttpMethod::Post) {
      if (FormHoldsFile(params.form)) {
        set(SetMultipart(params.form));
      } else {
        const std::string body = UrlEncoded(params.form);
        set(curl_easy_setopt(easy_, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size())));
        set(curl_easy_setopt(easy_, CURLOPT_COPYPOSTFIELDS, body.c_str()));
      }
    }
    return ok;
  }

  CURL* easy() const { return easy_; }

  void Finish(CURLcode result) {
    long status = 0;
    curl_easy_getinfo(easy_, CURLINFO_RESPONSE_CODE, &status);
    curl_off_t sent = 0;
    curl_off_t received = 0;
    curl_easy_getinfo(easy_, CURLINFO_SIZE_UPLOAD_T, &sent);
    curl_easy_getinfo(easy_, CURLINFO_SIZE_DOWNLOAD_T, &received);
    progress_.status = status;
    progress_.bytes_sent = sent > 0 ? static_cast<std::uint64_t>(sent) : 0;
    progress_.bytes_received = received > 0 ? static_cast<std::uint64_t>(received) : 0;
    if (result != CURLE_OK) {
      progress_.network_error = true;
      progress_.error = error_buffer_[0] != '\0' ? std::string(error_buffer_) : curl_easy_strerror(result);
    } else if (status >= 400) {
      progress_.http_error = true;
      progress_.error = "HTTP error " + std::to_string(status);
    }
    progress_.done = true;
  }

  // The transport is going away before this request: nothing more will happen.
  void Detach() {
    transport_ = nullptr;
    if (!progress_.done) {
      progress_.network_error = true;
      progress_.error = "The network layer was shut down";
      progress_.done = true;
    }
  }

 private:
  std::string UrlEncoded(const HttpForm& form) const {
    std::string body;
    for (const HttpFormField& field : form) {
      if (!body.empty()) body += '&';
      body += Escape(field.name);
      body += '=';
      body += Escape(field.value);
    }
    return body;
  }

  std::string Escape(const std::string& text) const {
    char* escaped = curl_easy_escape(easy_, text.data(), static_cast<int>(text.size()));
    if (!escaped) return "";
    std::string out(escaped);
    curl_free(escaped);
    return out;
  }

  CURLcode SetMultipart(const HttpForm& form) {
    mime_ = curl_mime_init(easy_);
    if (!mime_) return CURLE_OUT_OF_MEMORY;
    for (const HttpFormField& field : form) {
      curl_mimepart* part = curl_mime_addpart(mime_);
      if (!part) return CURLE_OUT_OF_MEMORY;
      curl_mime_name(part, field.name.c_str());
      curl_mime_data(part, field.value.data(), field.value.size());
      if (field.is_file) {
        curl_mime_filename(part, (field.name + ".dat").c_str());
        curl_mime_type(part, "application/octet-stream");
      }
    }
    return curl_easy_setopt(easy_, CURLOPT_MIMEPOST, mime_);
  }

  CurlTransport* transport_;
  CURL* easy_;
  curl_mime* mime_ = nullptr;
  char error_buffer_[CURL_ERROR_SIZE];
  HttpProgress progress_;
};

CurlTransport::CurlTransport() {
  InitCurlOnce();
  multi_ = curl_multi_init();
}

CurlTransport::~CurlTransport() {
  for (CurlRequest* request : std::vector<CurlRequest*>(active_.begin(), active_.end())) {
    curl_multi_remove_handle(multi_, request->easy());
    request->Detach();
  }
  active_.clear();
  if (multi_) curl_multi_cleanup(multi_);
}

std::unique_ptr<HttpRequest> CurlTransport::Start(HttpRequestParams params) {
  if (!multi_) return nullptr;
  CURL* easy = curl_easy_init();
  if (!easy) return nullptr;
  auto request = std::make_unique<CurlRequest>(*this, easy);
  if (!request->Configure(params)) return nullptr;
  if (curl_multi_add_handle(multi_, easy) != CURLM_OK) return nullptr;
  active_.insert(request.get());
  started_since_perform_ = true;
  return request;
}

void CurlTransport::Poll() {
  finished_in_last_poll_ = 0;
  if (!multi_ || active_.empty()) return;
  if (NothingToStep()) return;
  int running = 0;
  Perform(running);
  int left = 0;
  while (CURLMsg* message = curl_multi_info_read(multi_, &left)) {
    if (message->msg != CURLMSG_DONE) continue;
    CurlRequest* request = nullptr;
    curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &request);
    const CURLcode result = message->data.result;
    curl_multi_remove_handle(multi_, message->easy_handle);
    if (request && active_.erase(request)) {
      request->Finish(result);
      ++finished_in_last_poll_;
    }
  }
}

bool CurlTransport::WaitForCompletion(int timeout_ms) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(timeout_ms, 0));
  // The frame's Poll has just moved everything on; only transfers started
  // since then, and sockets or timers that wake the wait, need another step.
  bool step = started_since_perform_;
  for (;;) {
    if (!multi_ || active_.empty()) {
      std::this_thread::sleep_until(deadline);
      return false;
    }
    if (step) {
      int running = 0;
      Perform(running);
      // Transfers over but not yet read by Poll no longer count as running.
      if (running < static_cast<int>(active_.size())) return true;
    }
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline) return false;
    // Rounded up: a last fraction of a millisecond is slept, not spun. The
    // wait also ends for libcurl's own timers (connect and time-outs).
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - now);
    // Only the transfers' own sockets are polled: libcurl's wake-up pair,
    // which nothing here uses, would be one more descriptor in every wait.
    int ready = 0;
    curl_multi_wait(multi_, nullptr, 0, static_cast<int>(left.count()), &ready);
    if (ready == 0) {
      auto after = std::chrono::steady_clock::now();
      if (after < deadline && after < timer_due_) {
        // Back at once with nothing ready and no timer due: no transfer has
        // a socket to wait on yet. Sleep instead of spinning.
        std::this_thread::sleep_until(std::min(deadline, timer_due_));
        after = std::chrono::steady_clock::now();
      }
      if (after >= deadline) {
        // The whole wait passed without a socket stirring: the next Poll has
        // nothing to step unless one of libcurl's timers is due by then.
        quiet_since_perform_ = true;
        return false;
      }
    }
    step = true;
  }
}

void CurlTransport::Perform(int& running) {
  curl_multi_perform(multi_, &running);
  started_since_perform_ = false;
  quiet_since_perform_ = false;
  // libcurl's timers change only within its calls: the next one is read
  // here once, not on every frame.
  long timer_ms = -1;
  if (curl_multi_timeout(multi_, &timer_ms) != CURLM_OK) timer_ms = 0;
  timer_due_ = timer_ms < 0 ? std::chrono::steady_clock::time_point::max()
                            : std::chrono::steady_clock::now() + std::chrono::milliseconds(timer_ms);
}

bool CurlTransport::NothingToStep() const {
  if (!quiet_since_perform_ || started_since_perform_) return false;
  return std::chrono::steady_clock::now() < timer_due_;
}

void CurlTransport::Forget(CurlRequest* request) {
  if (active_.erase(request)) curl_multi_remove_handle(multi_, request->easy());
}

}  // namespace zw
