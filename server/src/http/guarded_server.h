// The HTTP server's connection handling, in front of cpp-httplib's request
// parser. A poller thread accepts connections and gathers each request head
// (and a small body) off the workers, so a slow or silent client holds no
// worker while it trickles; only complete requests reach the worker pool.
// Every request has a deadline for its head and one for the whole request,
// and a refused request closes its connection, so nothing left in its body
// is ever read as a request.
#pragma once

#include <httplib.h>

#include <atomic>
#include <cstddef>
#include <functional>
#include <string>
#include <thread>

namespace zserver {

struct ConnectionLimits {
  size_t workers = 8;
  int head_seconds = 10;      // from the first byte (or the end of the last reply) to the blank line
  int request_seconds = 60;   // head and body together
  int write_seconds = 30;     // for each reply
  size_t max_head_bytes = 16 * 1024;
  size_t buffered_body_bytes = 80 * 1024;  // bodies up to this are gathered by the poller
  size_t max_connections = 512;            // open connections; more are closed at once
  int keep_alive_requests = 100;
  // The largest body a path accepts; the whole request (head and body, any
  // framing included) may not read more than the head limit plus this.
  std::function<size_t(const std::string& path)> body_limit;
};

class GuardedServer : public httplib::Server {
 public:
  GuardedServer();
  ~GuardedServer() override;

  // Binds without sharing the port with any other process. 0 picks a free
  // port. Returns the port, or -1 when the address cannot be bound.
  int Bind(const std::string& host, int port);
  // Serves on the calling thread until Shutdown(). REQUIRES: Bind() succeeded.
  void Serve(ConnectionLimits limits);
  // Wakes Serve() and makes it return once the running requests are done.
  void Shutdown();
  // Serve() has begun (or returned at once for want of a bound socket).
  bool started() const { return started_.load(); }

  // Called from a handler: its connection is closed after this reply.
  static void CloseAfterReply();

 private:
  struct Impl;
  int wake_[2] = {-1, -1};
  std::atomic<bool> stopping_{false};
  std::atomic<bool> started_{false};
};

}  // namespace zserver
