// A misbehaving HTTP proxy on loopback, between the application and the
// reference server. Requests that match a rule get its fault, for as many
// matching requests as the rule says; every other request is passed to the
// server as it is.
//
//   zelvora-faultproxy --upstream PORT --rules FILE
//   zelvora-faultproxy --backend-port PORT --cut PATH:N
//
// prints "proxying on 127.0.0.1:PORT" once it listens. "--cut PATH:N" is
// the rule "truncated N PATH" (the replies of the first N requests to PATH
// are lost on the way, after the server acted on them); "--backend-port" is
// "--upstream". A rule of the file is a line
//
//   FAULT COUNT PATH [BODY]
//
// for the first COUNT requests whose path contains PATH (and whose body
// contains BODY, when given). The faults:
//
//   refuse     the connection is reset as soon as it is accepted
//   hang       the request is read and never answered
//   http500    "500 Internal Server Error", not passed on
//   empty      "200 OK" with an empty body, not passed on
//   malformed  "200 OK" with a body that is no JSON, not passed on
//   wrongshape "200 OK" with JSON of the wrong shape, not passed on
//   truncated  passed on; the reply is cut in the middle of its body
//   reset      passed on; the connection is reset in the middle of the body
//   delay      passed on; the reply comes 3 seconds late
//
// Every request is logged on standard error with the fault it got.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Rule {
  std::string fault;
  int count = 0;
  std::string path;
  std::string body;
  int used = 0;
};

std::mutex g_rules_mutex;
std::vector<Rule> g_rules;
int g_upstream_port = 0;

bool SendAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = send(fd, data, size, MSG_NOSIGNAL);
    if (n <= 0) return false;
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}
bool SendAll(int fd, const std::string& text) { return SendAll(fd, text.data(), text.size()); }

// Closes with a reset instead of an orderly end.
void Reset(int fd) {
  linger l{1, 0};
  setsockopt(fd, SOL_SOCKET, SO_LINGER, &l, sizeof l);
  close(fd);
}

std::size_t ContentLength(const std::string& head) {
  std::string lower = head;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const std::size_t at = lower.find("\r\ncontent-length:");
  if (at == std::string::npos) return 0;
  return std::strtoul(lower.c_str() + at + 17, nullptr, 10);
}

// Reads one request (head and body) from `fd`.
std::optional<std::string> ReadRequest(int fd, std::string& head, std::string& body) {
  std::string data;
  char buffer[16384];
  std::size_t head_end = std::string::npos;
  while (head_end == std::string::npos) {
    const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) return std::nullopt;
    data.append(buffer, static_cast<std::size_t>(n));
    head_end = data.find("\r\n\r\n");
  }
  head = data.substr(0, head_end + 4);
  body = data.substr(head_end + 4);
  const std::size_t length = ContentLength(head);
  while (body.size() < length) {
    const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) return std::nullopt;
    body.append(buffer, static_cast<std::size_t>(n));
  }
  return data;
}

// The server's whole reply to `head` + `body`, sent on a connection of its own.
std::optional<std::string> AskUpstream(std::string head, const std::string& body) {
  // One request per connection: the reply ends where the server closes.
  const std::size_t keep = head.find("\r\nConnection:");
  if (keep != std::string::npos) head.erase(keep, head.find("\r\n", keep + 2) - keep);
  head.insert(head.size() - 2, "Connection: close\r\n");
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(g_upstream_port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (fd < 0 || connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    if (fd >= 0) close(fd);
    return std::nullopt;
  }
  if (!SendAll(fd, head) || !SendAll(fd, body)) {
    close(fd);
    return std::nullopt;
  }
  std::string reply;
  char buffer[16384];
  for (ssize_t n; (n = recv(fd, buffer, sizeof buffer, 0)) > 0;) reply.append(buffer, static_cast<std::size_t>(n));
  close(fd);
  return reply;
}

std::string Canned(const char* status, const std::string& body) {
  return std::string("HTTP/1.1 ") + status + "\r\nContent-Type: text/plain\r\nContent-Length: " +
         std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

// The fault of the first rule that matches and has uses left, or "".
std::string FaultFor(const std::string& path, const std::string& body) {
  std::lock_guard<std::mutex> lock(g_rules_mutex);
  for (Rule& rule : g_rules) {
    if (rule.used >= rule.count || path.find(rule.path) == std::string::npos) continue;
    if (!rule.body.empty() && body.find(rule.body) == std::string::npos) continue;
    ++rule.used;
    return rule.fault;
  }
  return "";
}

void Serve(int fd) {
  std::string head, body;
  if (!ReadRequest(fd, head, body)) {
    close(fd);
    return;
  }
  const std::string line = head.substr(0, head.find("\r\n"));
  const std::size_t first_space = line.find(' ');
  const std::string path = line.substr(first_space + 1, line.rfind(' ') - first_space - 1);
  const std::string fault = FaultFor(path, body);
  std::fprintf(stderr, "%s %s\n", path.c_str(), fault.empty() ? "passed" : fault.c_str());

  if (fault == "refuse") return Reset(fd);
  if (fault == "hang") {
    // Silent until the application gives up and closes.
    char buffer[256];
    while (recv(fd, buffer, sizeof buffer, 0) > 0) {
    }
    close(fd);
    return;
  }
  if (fault == "http500") { SendAll(fd, Canned("500 Internal Server Error", "internal error")); close(fd); return; }
  if (fault == "empty") { SendAll(fd, Canned("200 OK", "")); close(fd); return; }
  if (fault == "malformed") { SendAll(fd, Canned("200 OK", R"({"code":"OK","products":[{"productid":)")); close(fd); return; }
  if (fault == "wrongshape") { SendAll(fd, Canned("200 OK", R"(["OK",{"code":17},null])")); close(fd); return; }

  const std::optional<std::string> reply = AskUpstream(head, body);
  if (!reply) return Reset(fd);
  if (fault == "delay") std::this_thread::sleep_for(std::chrono::seconds(3));
  if (fault == "truncated" || fault == "reset") {
    const std::size_t body_at = reply->find("\r\n\r\n");
    const std::size_t cut = body_at == std::string::npos ? reply->size() / 2
                                                          : body_at + 4 + (reply->size() - body_at - 4) / 2;
    SendAll(fd, reply->data(), cut);
    if (fault == "reset") return Reset(fd);
    close(fd);
    return;
  }
  SendAll(fd, *reply);
  close(fd);
}

bool ReadRules(const char* file) {
  std::ifstream in(file);
  if (!in) return false;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    Rule rule;
    if (!(words >> rule.fault >> rule.count >> rule.path)) return false;
    words >> rule.body;
    g_rules.push_back(rule);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const char* rules = nullptr;
  bool cut_given = false;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string name = argv[i], value = argv[i + 1];
    if (name == "--upstream" || name == "--backend-port") g_upstream_port = std::atoi(value.c_str());
    if (name == "--rules") rules = argv[i + 1];
    if (name == "--cut") {
      const std::size_t colon = value.rfind(':');
      if (colon == std::string::npos) break;
      g_rules.push_back({"truncated", std::atoi(value.c_str() + colon + 1), value.substr(0, colon), "", 0});
      cut_given = true;
    }
  }
  if (g_upstream_port <= 0 || (!cut_given && !rules) || (rules && !ReadRules(rules))) {
    std::fprintf(stderr, "usage: zelvora-faultproxy --upstream PORT --rules FILE\n"
                         "       zelvora-faultproxy --backend-port PORT --cut PATH:N\n");
    return 2;
  }
  const int listener = socket(AF_INET, SOCK_STREAM, 0);
  const int yes = 1;
  setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(listener, 64) != 0 ||
      getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    std::perror("zelvora-faultproxy");
    return 1;
  }
  std::fprintf(stderr, "proxying on 127.0.0.1:%d\n", ntohs(address.sin_port));
  std::fflush(stderr);
  for (;;) {
    const int fd = accept(listener, nullptr, nullptr);
    if (fd < 0) continue;
    std::thread(Serve, fd).detach();
  }
}
