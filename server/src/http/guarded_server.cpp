#include "http/guarded_server.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace zserver {
namespace {

using SteadyClock = std::chrono::steady_clock;

// CloseAfterReply sets this on the worker that runs the handler, and ServeOne reads it on the same
// thread. It is cleared before each request, so one client's close cannot carry over to the next.
thread_local bool t_close_after_reply = false;

// How long a worker waits for the next request on the connection it served.
constexpr int kNextRequestWaitMs = 1;

struct Connection {
  int fd = -1;
  std::string ip;
  int port = 0;
  std::string buffer;             // received and not yet read by a request
  // The head deadline and the request deadline both count from here, so idle time between two
  // requests uses up the next one's time.
  SteadyClock::time_point since;  // accepted, or the last reply sent
  int served = 0;
  bool head_done = false;         // the head of the next request has arrived
  bool close_after = false;       // the request read may end elsewhere than the parser thinks
};
using ConnectionPtr = std::unique_ptr<Connection>;

// What the poller needs to know of a request head in `buffer`.
struct HeadInfo {
  bool complete = false;
  size_t head_size = 0;
  std::string path;
  bool chunked = false;
  // Empty when the head has no such line; SIZE_MAX when the line cannot be read as a number.
  std::optional<size_t> content_length;
  // Two lengths, a length beside chunks, or chunks spelled otherwise: readers
  // could disagree on where the body ends, so the head is refused.
  bool ambiguous = false;
};

bool EqualsNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

std::string_view TrimView(std::string_view v) {
  while (!v.empty() && (v.front() == ' ' || v.front() == '\t')) v.remove_prefix(1);
  while (!v.empty() && (v.back() == ' ' || v.back() == '\t')) v.remove_suffix(1);
  return v;
}

// Gives `complete` as false until the blank line has arrived. The path is cut at the query: "POST
// /a?x=1 HTTP/1.1" gives "/a".
HeadInfo InspectHead(const std::string& buffer) {
  HeadInfo info;
  size_t end = buffer.find("\r\n\r\n");
  if (end == std::string::npos) return info;
  info.complete = true;
  info.head_size = end + 4;
  // Keeping the line break of the last line means the searches below find an end for each line.
  // With no header lines, "GET / HTTP/1.1" breaks at 14, the view is 16 long, and the loop starts
  // at 16 and does not run.
  std::string_view head(buffer.data(), end + 2);
  size_t line_end = head.find("\r\n");
  std::string_view request_line = head.substr(0, line_end);
  size_t first = request_line.find(' ');
  if (first != std::string_view::npos) {
    size_t second = request_line.find(' ', first + 1);
    std::string_view target = request_line.substr(first + 1, second == std::string_view::npos
                                                                  ? std::string_view::npos
                                                                  : second - first - 1);
    info.path = std::string(target.substr(0, target.find('?')));
  }
  for (size_t pos = line_end + 2; pos < head.size();) {
    size_t next = head.find("\r\n", pos);
    std::string_view line = head.substr(pos, next - pos);
    pos = next + 2;
    size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    std::string_view name = TrimView(line.substr(0, colon));
    std::string_view value = TrimView(line.substr(colon + 1));
    if (EqualsNoCase(name, "Content-Length")) {
      size_t length = 0;
      // Eighteen digits stay below 10^18 and fit in 64 bits. A longer value may wrap in the loop,
      // but its result is then discarded.
      bool digits = !value.empty() && value.size() <= 18;
      for (char c : value) {
        if (c < '0' || c > '9') digits = false;
        else length = length * 10 + static_cast<size_t>(c - '0');
      }
      // An unreadable length is left to the parser, which refuses it.
      const size_t read = digits ? length : SIZE_MAX;
      // A repeated equal length passes, such as 5 and 5; 5 and 6 make the head ambiguous.
      if (info.content_length && *info.content_length != read) info.ambiguous = true;
      info.content_length = read;
    } else if (EqualsNoCase(name, "Transfer-Encoding")) {
      // Only the exact text "chunked", given once, is accepted: "Chunked", "gzip, chunked" or a
      // second such line is ambiguous.
      if (info.chunked || value != "chunked") info.ambiguous = true;
      info.chunked = true;
    }
  }
  if (info.chunked && info.content_length) info.ambiguous = true;
  return info;
}

int MillisecondsUntil(SteadyClock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now());
  // A deadline already past gives 0, since a negative timeout would make poll wait without end.
  // The ceiling of one day keeps the value within an int.
  return static_cast<int>(std::clamp<int64_t>(left.count(), 0, 24 * 3600 * 1000));
}

bool WaitFor(int fd, short events, int milliseconds) {
  pollfd p{fd, events, 0};
  for (;;) {
    int r = ::poll(&p, 1, milliseconds);
    if (r < 0 && errno == EINTR) continue;
    // A hang-up or error counts as ready, so the recv or send that follows reports it at once
    // instead of after the timeout.
    return r > 0 && (p.revents & (events | POLLHUP | POLLERR));
  }
}

void CloseSocket(int fd) {
  ::shutdown(fd, SHUT_RDWR);
  ::close(fd);
}

// One request on a connection: what the poller gathered first, then the
// socket, never past the request's deadline or its byte limit.
class ConnectionStream final : public httplib::Stream {
 public:
  ConnectionStream(Connection& c, SteadyClock::time_point deadline, int write_seconds, size_t cap)
      : c_(c), deadline_(deadline), write_ms_(write_seconds * 1000), cap_(cap) {}
  // Only the bytes this request used are removed. Whatever follows them, such as the start of the
  // next request, stays in the buffer for the poller.
  ~ConnectionStream() override { c_.buffer.erase(0, offset_); }

  bool is_readable() const override {
    return offset_ < c_.buffer.size() || WaitFor(c_.fd, POLLIN, MillisecondsUntil(deadline_));
  }
  bool is_writable() const override { return WaitFor(c_.fd, POLLOUT, write_ms_); }

  ssize_t read(char* ptr, size_t size) override {
    // The limit counts buffered and socket bytes together. With a cap of 100 and 90 read, a call
    // for 40 gets at most 10, and the call after those fails.
    if (read_ >= cap_) return -1;
    size = std::min(size, cap_ - read_);
    // Buffered bytes arrived first and must be read first. One call never mixes the two sources,
    // so it may return less than was asked.
    if (offset_ < c_.buffer.size()) {
      size_t n = std::min(size, c_.buffer.size() - offset_);
      std::memcpy(ptr, c_.buffer.data() + offset_, n);
      offset_ += n;
      read_ += n;
      return static_cast<ssize_t>(n);
    }
    for (;;) {
      if (!WaitFor(c_.fd, POLLIN, MillisecondsUntil(deadline_))) return -1;
      ssize_t n = ::recv(c_.fd, ptr, size, 0);
      // The socket is non-blocking, so a wake-up without data goes back to waiting, still under
      // the same deadline.
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) continue;
      if (n > 0) read_ += static_cast<size_t>(n);
      return n;
    }
  }

  ssize_t write(const char* ptr, size_t size) override {
    for (;;) {
      if (!WaitFor(c_.fd, POLLOUT, write_ms_)) return -1;
      // MSG_NOSIGNAL turns a write to a closed connection into an error return; otherwise SIGPIPE
      // would by default end the process. The count may be smaller than `size`.
      ssize_t n = ::send(c_.fd, ptr, size, MSG_NOSIGNAL);
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) continue;
      return n;
    }
  }

  void get_remote_ip_and_port(std::string& ip, int& port) const override {
    ip = c_.ip;
    port = c_.port;
  }
  void get_local_ip_and_port(std::string& ip, int& port) const override {
    sockaddr_storage addr{};
    socklen_t len = sizeof addr;
    ip.clear();
    port = 0;
    if (::getsockname(c_.fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) return;
    char text[INET6_ADDRSTRLEN] = {};
    if (addr.ss_family == AF_INET) {
      auto* a = reinterpret_cast<sockaddr_in*>(&addr);
      ::inet_ntop(AF_INET, &a->sin_addr, text, sizeof text);
      port = ntohs(a->sin_port);
    } else if (addr.ss_family == AF_INET6) {
      auto* a = reinterpret_cast<sockaddr_in6*>(&addr);
      ::inet_ntop(AF_INET6, &a->sin6_addr, text, sizeof text);
      port = ntohs(a->sin6_port);
    }
    ip = text;
  }
  socket_t socket() const override { return c_.fd; }

 private:
  Connection& c_;
  SteadyClock::time_point deadline_;
  int write_ms_;
  size_t cap_;
  // `offset_` counts only bytes taken from the connection's buffer, `read_` those from the buffer
  // and the socket.
  size_t offset_ = 0;
  size_t read_ = 0;
};

// An address that is neither IPv4 nor IPv6 leaves the text empty and the port 0.
void Describe(const sockaddr_storage& addr, Connection& c) {
  char text[INET6_ADDRSTRLEN] = {};
  if (addr.ss_family == AF_INET) {
    auto* a = reinterpret_cast<const sockaddr_in*>(&addr);
    ::inet_ntop(AF_INET, &a->sin_addr, text, sizeof text);
    c.port = ntohs(a->sin_port);
  } else if (addr.ss_family == AF_INET6) {
    auto* a = reinterpret_cast<const sockaddr_in6*>(&addr);
    ::inet_ntop(AF_INET6, &a->sin6_addr, text, sizeof text);
    c.port = ntohs(a->sin6_port);
  }
  c.ip = text;
}

}  // namespace

struct GuardedServer::Impl {
  GuardedServer& server;
  ConnectionLimits limits;
  httplib::ThreadPool pool;
  std::mutex mutex;
  std::vector<ConnectionPtr> returned;  // from the workers, kept alive for the next request
  std::atomic<size_t> open{0};
  std::atomic<size_t> body_readers{0};
  std::atomic<size_t> queued{0};  // handed to the pool and not yet begun
  std::list<ConnectionPtr> pending;

  Impl(GuardedServer& s, ConnectionLimits l)
      : server(s), limits(std::move(l)), pool(std::max<size_t>(1, limits.workers)) {}

  // Workers that may wait on slow bodies at the same time: 4 of 8, which leaves the others for
  // complete requests, but at least 1 so that large bodies are served at all.
  size_t BodyReaderShare() const { return std::max<size_t>(1, limits.workers / 2); }
  size_t BufferCap() const { return limits.max_head_bytes + limits.buffered_body_bytes; }

  // Leaves an empty pointer behind; removing it from its container is up to the caller.
  void Drop(ConnectionPtr& c) {
    CloseSocket(c->fd);
    c.reset();
    open.fetch_sub(1);
  }

  // Runs the requests of a connection on a worker, as long as the next one
  // follows at once; the connection then goes back to the poller or is closed.
  void ServeOne(ConnectionPtr c, size_t cap, bool body_reader) {
    queued.fetch_sub(1);
    bool keep = ServeRequest(*c, cap);
    if (body_reader) body_readers.fetch_sub(1);
    while (keep && NextRequestFollows(*c, cap)) keep = ServeRequest(*c, cap);
    if (!keep) {
      Drop(c);
    } else {
      std::lock_guard<std::mutex> lock(mutex);
      returned.push_back(std::move(c));
    }
    char one = 1;
    [[maybe_unused]] ssize_t w = ::write(server.wake_[1], &one, 1);
  }

  // One request; true when the connection stays open for another.
  bool ServeRequest(Connection& c, size_t cap) {
    ConnectionStream stream(c, c.since + std::chrono::seconds(limits.request_seconds), limits.write_seconds, cap);
    t_close_after_reply = false;
    bool closed_by_client = false;
    bool last = c.served + 1 >= limits.keep_alive_requests;
    bool ok = server.process_request(stream, last, closed_by_client, [](httplib::Request&) {});
    c.served += 1;
    c.since = SteadyClock::now();
    return ok && !closed_by_client && !last && !t_close_after_reply && !c.close_after && !server.stopping_.load();
  }

  // A client on a kept connection usually sends its next request as soon as
  // the reply is in: while no other request waits for a worker, the worker
  // waits a moment for it and serves it itself, so that the poller's two
  // hand-overs are not on the way of every request. Only a request whose
  // head and body are in is served so; anything else goes to the poller.
  bool NextRequestFollows(Connection& c, size_t& cap) {
    if (queued.load() > 0 || server.stopping_.load()) return false;
    HeadInfo head = InspectHead(c.buffer);
    if (!head.complete || (head.content_length && head.head_size + *head.content_length > c.buffer.size())) {
      if (!WaitFor(c.fd, POLLIN, kNextRequestWaitMs) || !Receive(c)) return false;
      head = InspectHead(c.buffer);
    }
    return Decide(c, head, SteadyClock::now(), cap) == Next::kDispatch;
  }

  void Enqueue(ConnectionPtr c, size_t cap, bool reader) {
    if (reader) body_readers.fetch_add(1);
    queued.fetch_add(1);
    auto shared = std::make_shared<ConnectionPtr>(std::move(c));
    pool.enqueue([this, shared, cap, reader] { ServeOne(std::move(*shared), cap, reader); });
  }

  void Accept(int listener) {
    for (;;) {
      sockaddr_storage addr{};
      socklen_t len = sizeof addr;
      int fd = ::accept4(listener, reinterpret_cast<sockaddr*>(&addr), &len, SOCK_NONBLOCK | SOCK_CLOEXEC);
      if (fd < 0) {
        if (errno == EINTR) continue;
        return;  // EAGAIN, or a failure the next poll retries
      }
      // Accepting and closing empties the listen queue; left there, the connection would keep the
      // listener readable and poll would return at once.
      if (open.load() >= limits.max_connections) {
        CloseSocket(fd);
        continue;
      }
      int yes = 1;
      ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
      auto c = std::make_unique<Connection>();
      c->fd = fd;
      c->since = SteadyClock::now();
      Describe(addr, *c);
      open.fetch_add(1);
      pending.push_back(std::move(c));
    }
  }

  // Reads what arrived; false when the connection ended.
  bool Receive(Connection& c) {
    char chunk[16 * 1024];
    // Stops at the cap and leaves the rest with the kernel, so one client cannot make the buffer
    // grow further.
    while (c.buffer.size() < BufferCap()) {
      ssize_t n = ::recv(c.fd, chunk, std::min(sizeof chunk, BufferCap() - c.buffer.size()), 0);
      if (n > 0) {
        c.buffer.append(chunk, static_cast<size_t>(n));
        continue;
      }
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
      if (n < 0 && errno == EINTR) continue;
      return false;
    }
    return true;
  }

  // kDispatchReader is for a request whose worker must still read the body from the socket, which
  // takes one of the reader places; kDispatch takes none.
  enum class Next { kWait, kDispatch, kDispatchReader, kClose };

  // With the default limits the buffer holds 96 KiB. A 50 KiB body the path allows waits until it
  // is complete, a 200 KiB one the path allows goes to a reader place, and one above the path's
  // limit goes to a worker at once to be refused. `cap` is set only once a head is complete and
  // unambiguous, which covers both dispatch results.
  Next Decide(Connection& c, const HeadInfo& head, SteadyClock::time_point now, size_t& cap) {
    auto request_deadline = c.since + std::chrono::seconds(limits.request_seconds);
    c.head_done = head.complete;
    if (!head.complete) {
      if (c.buffer.size() > limits.max_head_bytes) return Next::kClose;
      if (now >= c.since + std::chrono::seconds(limits.head_seconds)) return Next::kClose;
      return Next::kWait;
    }
    if (head.ambiguous) return Next::kClose;
    c.close_after = head.chunked;  // a chunked body is trusted to end once, never for a next request
    size_t body_limit = limits.body_limit ? limits.body_limit(head.path) : 0;
    cap = limits.max_head_bytes + body_limit;
    bool needs_reader = head.chunked;
    // An unreadable length is SIZE_MAX and normally fails this test, which also keeps it out of
    // the additions below, where it would wrap.
    if (!head.chunked && head.content_length && *head.content_length <= body_limit) {
      if (head.head_size + *head.content_length <= c.buffer.size()) return Next::kDispatch;
      // A request that fits the buffer can be gathered whole; a larger one would never become
      // complete here, so a worker has to read it.
      if (*head.content_length + head.head_size <= BufferCap()) {
        return now >= request_deadline ? Next::kClose : Next::kWait;
      }
      needs_reader = true;
    }
    if (!needs_reader) return Next::kDispatch;  // no body, or one the server refuses unread
    // With no place free the connection stays pending, until a worker's wake-up brings another
    // look or the request deadline closes it.
    if (body_readers.load() < BodyReaderShare()) return Next::kDispatchReader;
    return now >= request_deadline ? Next::kClose : Next::kWait;
  }

  void Run(int listener) {
    while (!server.stopping_.load()) {
      std::vector<pollfd> fds;
      fds.push_back({listener, POLLIN, 0});
      fds.push_back({server.wake_[0], POLLIN, 0});
      int timeout = 1000;
      for (const ConnectionPtr& c : pending) {
        short events = c->buffer.size() < BufferCap() ? POLLIN : 0;
        fds.push_back({c->fd, events, 0});
        auto deadline = c->since + std::chrono::seconds(c->head_done ? limits.request_seconds : limits.head_seconds);
        timeout = std::min(timeout, MillisecondsUntil(deadline) + 1);
      }
      int r = ::poll(fds.data(), fds.size(), timeout);
      if (r < 0 && errno != EINTR) break;
      size_t index = 2;
      for (auto it = pending.begin(); it != pending.end(); ++index) {
        short revents = index < fds.size() ? fds[index].revents : 0;
        bool alive = true;
        if (revents & POLLIN) alive = Receive(**it);
        else if (revents & (POLLHUP | POLLERR | POLLNVAL)) alive = false;
        if (!alive) {
          Drop(*it);
          it = pending.erase(it);
        } else {
          ++it;
        }
      }
      if (fds[1].revents & POLLIN) {
        char drain[64];
        while (::read(server.wake_[0], drain, sizeof drain) > 0) {
        }
      }
      {
        std::lock_guard<std::mutex> lock(mutex);
        for (ConnectionPtr& c : returned) pending.push_back(std::move(c));
        returned.clear();
      }
      if (fds[0].revents & POLLIN) Accept(listener);
      auto now = SteadyClock::now();
      for (auto it = pending.begin(); it != pending.end();) {
        size_t cap = 0;
        HeadInfo head = InspectHead((*it)->buffer);
        Next next = Decide(**it, head, now, cap);
        if (next == Next::kWait) {
          ++it;
          continue;
        }
        if (next == Next::kClose) {
          Drop(*it);
        } else {
          Enqueue(std::move(*it), cap, next == Next::kDispatchReader);
        }
        it = pending.erase(it);
      }
    }
    for (ConnectionPtr& c : pending) Drop(c);
    pending.clear();
    pool.shutdown();
    std::lock_guard<std::mutex> lock(mutex);
    for (ConnectionPtr& c : returned) Drop(c);
    returned.clear();
  }
};

GuardedServer::GuardedServer() {
  // Only SO_REUSEADDR: a second server on a bound port must fail, not share it.
  set_socket_options([](socket_t sock) {
    int yes = 1;
    ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  });
  // Both ends are non-blocking: the poller's drain loop must end on an empty pipe and a worker
  // must not hang on a full one. A failure is kept as -1, which Bind refuses.
  if (::pipe2(wake_, O_NONBLOCK | O_CLOEXEC) != 0) wake_[0] = wake_[1] = -1;
}

GuardedServer::~GuardedServer() {
  // The exchange lets only one place close the socket, whether Serve or this destructor comes
  // first.
  int sock = svr_sock_.exchange(INVALID_SOCKET);
  if (sock != INVALID_SOCKET) ::close(sock);
  if (wake_[0] >= 0) ::close(wake_[0]);
  if (wake_[1] >= 0) ::close(wake_[1]);
}

int GuardedServer::Bind(const std::string& host, int port) {
  if (wake_[0] < 0) return -1;
  int bound = port == 0 ? bind_to_any_port(host) : (bind_to_port(host, port) ? port : -1);
  // The parser library listens with a queue of 5: a burst of new connections
  // (a proxy opening its pool) overflows it, and each dropped connection
  // waits a second for its retry. Listening again sets the longer queue.
  if (bound > 0) ::listen(svr_sock_.load(), SOMAXCONN);
  return bound;
}

void GuardedServer::Serve(ConnectionLimits limits) {
  int listener = svr_sock_.load();
  if (listener == INVALID_SOCKET) {
    // Set even when there is nothing to serve, so a caller waiting for started() does not wait
    // forever.
    started_.store(true);
    return;
  }
  ::fcntl(listener, F_SETFL, ::fcntl(listener, F_GETFL) | O_NONBLOCK);
  Impl impl(*this, std::move(limits));
  started_.store(true);
  impl.Run(listener);
  int sock = svr_sock_.exchange(INVALID_SOCKET);
  if (sock != INVALID_SOCKET) ::close(sock);
}

void GuardedServer::Shutdown() {
  // The flag comes before the byte, so the poller sees it when it wakes. Nothing clears it again:
  // a server that was shut down does not serve a second time.
  stopping_.store(true);
  char one = 1;
  if (wake_[1] >= 0) {
    [[maybe_unused]] ssize_t w = ::write(wake_[1], &one, 1);
  }
}

// Has an effect only on the worker thread that is running the request.
void GuardedServer::CloseAfterReply() { t_close_after_reply = true; }

}  // namespace zserver
