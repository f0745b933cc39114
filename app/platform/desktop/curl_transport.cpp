#include "platform/desktop/curl_transport.h"

#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <curl/curl.h>

namespace zw {

namespace {

// The global setup must come before any other libcurl call and happen once, even when several
// transports are created.
void InitCurlOnce() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

size_t AppendBody(char* data, size_t size, size_t count, void* user) {
  static_cast<std::string*>(user)->append(data, size * count);
  // Any count other than the one received would make libcurl abort the transfer.
  return size * count;
}

}  // namespace

class CurlRequest : public HttpRequest {
 public:
  CurlRequest(CurlTransport& transport, CURL* easy) : transport_(&transport), easy_(easy) {
    error_buffer_[0] = '\0';
  }
  ~CurlRequest() override {
    // An easy handle has to leave the multi handle before it is cleaned up, and `active_` must not
    // keep a pointer to a dead request.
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
    set(curl_easy_setopt(easy_, CURLOPT_OPENSOCKETFUNCTION, &CurlTransport::OpenSocket));
    set(curl_easy_setopt(easy_, CURLOPT_OPENSOCKETDATA, transport_));
    set(curl_easy_setopt(easy_, CURLOPT_CLOSESOCKETFUNCTION, &CurlTransport::CloseSocket));
    set(curl_easy_setopt(easy_, CURLOPT_CLOSESOCKETDATA, transport_));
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

  // Called by Poll once the handle has left the multi handle; its figures stay readable until
  // cleanup. A transfer failure takes precedence over the status: a reply of 200 cut off midway is
  // a network error that still reports 200. A 404 that arrives whole is an HTTP error and keeps
  // its body.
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
      // The buffer holds the more detailed message when libcurl wrote one; the generic text for
      // the code stands in otherwise.
      progress_.error = error_buffer_[0] != '\0' ? std::string(error_buffer_) : curl_easy_strerror(result);
    } else if (status >= 400) {
      progress_.http_error = true;
      progress_.error = "HTTP error " + std::to_string(status);
    }
    progress_.done = true;
  }

  // The transport is going away before this request: nothing more will happen.
  void Detach() {
    // Keeps the destructor from calling into a transport that is gone. A request that was already
    // over keeps its result.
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
      // Escaping both sides keeps separators inside the data apart from the real ones: the name "a
      // b" with the value "c&d" becomes a%20b=c%26d.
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
    // libcurl reads this structure during the transfer, so it lives in the member until the
    // destructor, which also frees it after an early return below.
    mime_ = curl_mime_init(easy_);
    if (!mime_) return CURLE_OUT_OF_MEMORY;
    for (const HttpFormField& field : form) {
      curl_mimepart* part = curl_mime_addpart(mime_);
      if (!part) return CURLE_OUT_OF_MEMORY;
      curl_mime_name(part, field.name.c_str());
      // libcurl copies the bytes, and the explicit length lets file contents include zero bytes.
      curl_mime_data(part, field.value.data(), field.value.size());
      if (field.is_file) {
        // The file name makes the server see an upload instead of a plain field; the field "photo"
        // is sent as "photo.dat".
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
  epoll_ = epoll_create1(EPOLL_CLOEXEC);
  if (epoll_ < 0) return;
  multi_ = curl_multi_init();
  if (!multi_) return;
  curl_multi_setopt(multi_, CURLMOPT_SOCKETFUNCTION, &CurlTransport::OnSocket);
  curl_multi_setopt(multi_, CURLMOPT_SOCKETDATA, this);
  curl_multi_setopt(multi_, CURLMOPT_TIMERFUNCTION, &CurlTransport::OnTimer);
  curl_multi_setopt(multi_, CURLMOPT_TIMERDATA, this);
}

CurlTransport::~CurlTransport() {
  for (CurlRequest* request : std::vector<CurlRequest*>(active_.begin(), active_.end())) {
    curl_multi_remove_handle(multi_, request->easy());
    request->Detach();
  }
  active_.clear();
  finished_.clear();
  if (multi_) curl_multi_cleanup(multi_);  // may still tell of sockets: the set outlives it
  if (epoll_ >= 0) ::close(epoll_);
}

std::unique_ptr<HttpRequest> CurlTransport::Start(HttpRequestParams params) {
  if (!multi_) return nullptr;
  CURL* easy = curl_easy_init();
  if (!easy) return nullptr;
  auto request = std::make_unique<CurlRequest>(*this, easy);
  if (!request->Configure(params)) return nullptr;
  // libcurl sets its timer to now: the next wait or Poll starts the transfer.
  if (curl_multi_add_handle(multi_, easy) != CURLM_OK) return nullptr;
  active_.insert(request.get());
  return request;
}

void CurlTransport::Poll() {
  finished_in_last_poll_ = 0;
  const bool swept = std::exchange(swept_since_poll_, false);
  if (!multi_ || active_.empty()) return;
  // After a wait that acted on every socket that had stirred, one that stirs
  // now wakes the next wait at once; a loop that did not wait looks here.
  if (!swept) ActOnSockets(Clock::duration::zero());
  ActOnDueTimer(Clock::now());
  for (const Finished& done : std::exchange(finished_, {})) {
    curl_multi_remove_handle(multi_, done.request->easy());
    active_.erase(done.request);
    done.request->Finish(static_cast<CURLcode>(done.result));
    ++finished_in_last_poll_;
  }
}

bool CurlTransport::WaitForCompletion(int timeout_ms) {
  return WaitUntil(Clock::now() + std::chrono::milliseconds(std::max(timeout_ms, 0)));
}

bool CurlTransport::WaitUntil(Clock::time_point deadline) {
  swept_since_poll_ = false;
  bool stirred = true;  // whether the last look found a socket stirring
  for (;;) {
    if (!multi_ || active_.empty()) {
      std::this_thread::sleep_until(deadline);
      return false;
    }
    const Clock::time_point now = Clock::now();
    ActOnDueTimer(now);
    if (!finished_.empty()) return true;
    if (now >= deadline) {
      swept_since_poll_ = !stirred;
      return false;
    }
    // Until the deadline, or libcurl's timer (connects and time-outs) if sooner.
    stirred = ActOnSockets(std::min(deadline, timer_due_) - now) > 0;
    if (!finished_.empty()) {
      // The other sockets that stirred meanwhile too, so that the next Poll
      // reports every transfer over by now.
      while (ActOnSockets(Clock::duration::zero()) > 0) {
      }
      swept_since_poll_ = true;
      return true;
    }
  }
}

void CurlTransport::Act(int socket, int events) {
  int running = 0;
  curl_multi_socket_action(multi_, socket, events, &running);
  int left = 0;
  while (CURLMsg* message = curl_multi_info_read(multi_, &left)) {
    if (message->msg != CURLMSG_DONE) continue;
    CurlRequest* request = nullptr;
    curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &request);
    if (request && active_.count(request)) finished_.push_back({request, message->data.result});
  }
}

void CurlTransport::ActOnDueTimer(Clock::time_point now) {
  if (now < timer_due_) return;
  timer_due_ = Clock::time_point::max();
  Act(CURL_SOCKET_TIMEOUT, 0);
  if (timer_due_ != Clock::time_point::max()) return;
  // libcurl tells of its timer only when it changes: when this one fired a
  // little before libcurl's own clock had it due, it stays set unannounced.
  long timer_ms = -1;
  if (curl_multi_timeout(multi_, &timer_ms) != CURLM_OK || timer_ms < 0) return;
  timer_due_ = Clock::now() + std::chrono::milliseconds(std::max(timer_ms, 1L));
}

int CurlTransport::ActOnSockets(Clock::duration timeout) {
  constexpr int kEvents = 64;  // the broker's 32 slots and more at once
  epoll_event events[kEvents];
  const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(std::max(timeout, Clock::duration::zero()));
  const timespec wait{static_cast<time_t>(ns.count() / 1000000000), static_cast<long>(ns.count() % 1000000000)};
  int ready = epoll_pwait2(epoll_, events, kEvents, &wait, nullptr);
  if (ready < 0 && errno == ENOSYS) {
    // A kernel without the nanosecond wait: whole milliseconds, rounded up
    // so that a last fraction is slept, not spun.
    ready = epoll_wait(epoll_, events, kEvents, static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(ns).count()));
  }
  for (int i = 0; i < ready; ++i) {
    const int socket = events[i].data.fd;
    Watch& watch = WatchOf(socket);
    if (watch.idle) {
      // A kept connection stirred (its server closed it): libcurl finds that
      // out when it reuses it; until then it leaves the set.
      epoll_ctl(epoll_, EPOLL_CTL_DEL, socket, nullptr);
      watch.in_set = false;
      watch.events = 0;
      continue;
    }
    const std::uint32_t e = events[i].events;
    const int what = ((e & EPOLLIN) ? CURL_CSELECT_IN : 0) | ((e & EPOLLOUT) ? CURL_CSELECT_OUT : 0) |
                     ((e & (EPOLLERR | EPOLLHUP)) ? CURL_CSELECT_ERR : 0);
    // A socket that an earlier action closed is not libcurl's any more: it ignores it.
    Act(socket, what);
  }
  return std::max(ready, 0);
}

CurlTransport::Watch& CurlTransport::WatchOf(int socket) {
  if (static_cast<std::size_t>(socket) >= watches_.size()) watches_.resize(static_cast<std::size_t>(socket) + 1);
  return watches_[static_cast<std::size_t>(socket)];
}

int CurlTransport::OnSocket(void* /*easy*/, int socket, int what, void* self, void* /*socket_data*/) {
  auto* transport = static_cast<CurlTransport*>(self);
  Watch& watch = transport->WatchOf(socket);
  if (what == CURL_POLL_REMOVE) {
    // A connection kept for the next request stays in the set, so that its
    // reuse costs no call; it leaves the set when it is closed.
    if (watch.opened_here && watch.in_set) {
      watch.idle = true;
      return 0;
    }
    if (watch.in_set) epoll_ctl(transport->epoll_, EPOLL_CTL_DEL, socket, nullptr);
    watch.in_set = false;
    watch.events = 0;
    return 0;
  }
  const std::uint32_t events = ((what & CURL_POLL_IN) ? EPOLLIN : 0u) | ((what & CURL_POLL_OUT) ? EPOLLOUT : 0u);
  watch.idle = false;
  if (watch.in_set && watch.events == events) return 0;
  epoll_event event{};
  event.events = events;
  event.data.fd = socket;
  const int op = watch.in_set ? EPOLL_CTL_MOD : EPOLL_CTL_ADD;
  if (epoll_ctl(transport->epoll_, op, socket, &event) != 0) {
    // Should the set and this record ever disagree, the other call puts it right.
    const int other = op == EPOLL_CTL_ADD ? EPOLL_CTL_MOD : EPOLL_CTL_ADD;
    if ((errno != EEXIST && errno != ENOENT) || epoll_ctl(transport->epoll_, other, socket, &event) != 0) {
      watch.in_set = false;
      return -1;
    }
  }
  watch.in_set = true;
  watch.events = events;
  return 0;
}

int CurlTransport::OpenSocket(void* self, int purpose, curl_sockaddr* address) {
  if (purpose != CURLSOCKTYPE_IPCXN) return CURL_SOCKET_BAD;
  const int socket = ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
  if (socket >= 0) static_cast<CurlTransport*>(self)->WatchOf(socket) = Watch{false, true, false, 0};
  return socket;
}

int CurlTransport::CloseSocket(void* self, int socket) {
  auto* transport = static_cast<CurlTransport*>(self);
  Watch& watch = transport->WatchOf(socket);
  if (watch.in_set) epoll_ctl(transport->epoll_, EPOLL_CTL_DEL, socket, nullptr);
  watch = Watch{};
  return ::close(socket);
}

int CurlTransport::OnTimer(CURLM* /*multi*/, long timeout_ms, void* self) {
  auto* transport = static_cast<CurlTransport*>(self);
  transport->timer_due_ = timeout_ms < 0 ? Clock::time_point::max()
                                         : Clock::now() + std::chrono::milliseconds(timeout_ms);
  return 0;
}

void CurlTransport::Forget(CurlRequest* request) {
  if (!active_.erase(request)) return;
  curl_multi_remove_handle(multi_, request->easy());
  std::erase_if(finished_, [request](const Finished& done) { return done.request == request; });
}

}  // namespace zw
