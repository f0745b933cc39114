/*
 * Accepts connections on a loopback socket and answers SMTP just far enough to take in messages.
 * The constructor opens the listener and starts the thread running Serve, which hands each
 * connection to Talk: on a thread of its own, or, when a callback was given, on the serving thread
 * itself. Talk stores finished messages under the mutex that messages() also takes, while atomics
 * carry the stop flag and the number of open conversations.
 */
#include "fake_smtp.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace zserver::testing {
namespace {

void SendLine(int fd, const std::string& line) {
  std::string out = line + "\r\n";
  (void)::send(fd, out.data(), out.size(), MSG_NOSIGNAL);
}

// Reads up to and including "\r\n"; false when the peer went away.
bool ReadLine(int fd, std::string& buffer, std::string& line) {
  // One recv may bring half a line or several lines. What follows the first line stays in the
  // buffer for the next call, so a connection must keep one buffer throughout.
  while (true) {
    size_t end = buffer.find("\r\n");
    if (end != std::string::npos) {
      line = buffer.substr(0, end);
      buffer.erase(0, end + 2);
      return true;
    }
    char chunk[4096];
    ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
    if (n <= 0) return false;
    buffer.append(chunk, static_cast<size_t>(n));
  }
}

}  // namespace

FakeSmtp::FakeSmtp() : FakeSmtp(std::function<void()>{}) {}

FakeSmtp::FakeSmtp(std::function<void()> before_accepting)
    : before_accepting_(std::move(before_accepting)) {
  listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the system pick a free port, which getsockname reads back below.
  address.sin_port = 0;
  ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
  ::listen(listener_, 16);
  socklen_t length = sizeof address;
  ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
  port_ = ntohs(address.sin_port);
  thread_ = std::thread([this] { Serve(); });
}

FakeSmtp::~FakeSmtp() {
  stopping_ = true;
  // Serve is the only one adding to talks_, so it must have ended before the loop walks that
  // vector.
  thread_.join();
  for (auto& talk : talks_) talk.join();
  ::close(listener_);
}

std::vector<std::string> FakeSmtp::messages() {
  std::lock_guard<std::mutex> lock(mutex_);
  return messages_;
}

void FakeSmtp::Serve() {
  while (!stopping_) {
    pollfd waiting{listener_, POLLIN, 0};
    // The 100 ms timeout brings the loop back to check stopping_ even when nobody connects.
    if (::poll(&waiting, 1, 100) <= 0) continue;
    int client = ::accept(listener_, nullptr, nullptr);
    if (client < 0) continue;
    ++talking_;
    if (before_accepting_) {
      Talk(client);  // the next sender waits for this one
    } else {
      talks_.emplace_back([this, client] { Talk(client); });
    }
  }
}

void FakeSmtp::Talk(int client) {
  std::string buffer, line;
  SendLine(client, "220 fake ready");
  while (ReadLine(client, buffer, line)) {
    std::string verb = line.substr(0, 4);
    for (char& c : verb) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
    if (verb == "EHLO" || verb == "HELO") {
      SendLine(client, "250 fake");
    } else if (verb == "DATA") {
      SendLine(client, "354 go on");
      std::string data;
      while (ReadLine(client, buffer, line) && line != ".") data += line + "\n";
      // Runs while the sender still waits for its reply, and outside the lock, so the callback may
      // itself call messages().
      if (before_accepting_) before_accepting_();
      {
        std::lock_guard<std::mutex> lock(mutex_);
        // Stored before the reply, so a sender that has seen "250 kept" finds its message in
        // messages().
        messages_.push_back(data);
      }
      SendLine(client, "250 kept");
    } else if (verb == "QUIT") {
      SendLine(client, "221 bye");
      break;
    } else {
      SendLine(client, "250 ok");
    }
  }
  ::close(client);
  --talking_;
}

}  // namespace zserver::testing
