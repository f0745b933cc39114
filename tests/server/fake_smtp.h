// A mail server on a loopback port that accepts every message and keeps it,
// enough of SMTP for libcurl to hand e-mails over.
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace zserver::testing {

class FakeSmtp {
 public:
  FakeSmtp();  // listens on 127.0.0.1 at a free port
  ~FakeSmtp();
  FakeSmtp(const FakeSmtp&) = delete;
  FakeSmtp& operator=(const FakeSmtp&) = delete;

  int port() const { return port_; }
  std::string url() const { return "smtp://127.0.0.1:" + std::to_string(port_); }
  // The DATA of each message received so far.
  std::vector<std::string> messages();

 private:
  void Serve();
  void Talk(int client);

  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::mutex mutex_;
  std::vector<std::string> messages_;
  std::vector<std::thread> talks_;
  std::thread thread_;
};

}  // namespace zserver::testing
