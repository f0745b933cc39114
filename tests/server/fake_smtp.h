// A mail server on a loopback port that accepts every message and keeps it,
// enough of SMTP for libcurl to hand e-mails over.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace zserver::testing {

class FakeSmtp {
 public:
  FakeSmtp();  // listens on 127.0.0.1 at a free port
  // A slow mail server: talks to one sender at a time and runs `before_accepting`
  // before it accepts each message (a test moves its clock there).
  explicit FakeSmtp(std::function<void()> before_accepting);
  ~FakeSmtp();
  FakeSmtp(const FakeSmtp&) = delete;
  FakeSmtp& operator=(const FakeSmtp&) = delete;

  int port() const { return port_; }
  std::string url() const { return "smtp://127.0.0.1:" + std::to_string(port_); }
  // The DATA of each message received so far.
  std::vector<std::string> messages();
  // Whether a sender is connected now.
  bool talking() const { return talking_.load() > 0; }

 private:
  void Serve();
  void Talk(int client);

  int listener_ = -1;
  int port_ = 0;
  std::function<void()> before_accepting_;
  std::atomic<bool> stopping_{false};
  std::atomic<int> talking_{0};
  std::mutex mutex_;
  std::vector<std::string> messages_;
  std::vector<std::thread> talks_;
  std::thread thread_;
};

}  // namespace zserver::testing
