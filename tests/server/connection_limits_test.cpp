// Hostile HTTP: a smuggled request in a refused body, slow clients, bodies
// that grow past their limit in parts, and a second server on the port.
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>
#include <vector>

#include "server_fixture.h"

namespace zserver::testing {
namespace {

// A raw TCP connection to the server, for requests no HTTP client would send.
class RawConnection {
 public:
  explicit RawConnection(int port) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  }
  ~RawConnection() {
    if (fd_ >= 0) ::close(fd_);
  }
  bool connected() const { return connected_; }

  bool Send(const std::string& bytes) {
    size_t sent = 0;
    while (sent < bytes.size()) {
      ssize_t n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) return false;
      sent += static_cast<size_t>(n);
    }
    return true;
  }

  // Reads until the server closes the connection, or until `marker` (when
  // not empty) has arrived; false when neither happened within `seconds`
  // (what was read is in `out` either way).
  bool ReadUntilClosed(std::string& out, int seconds, const std::string& marker = "") {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    char chunk[4096];
    for (;;) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                      deadline - std::chrono::steady_clock::now()).count();
      if (left <= 0) return false;
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, static_cast<int>(left)) <= 0) continue;
      ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
      if (n <= 0) return true;
      out.append(chunk, static_cast<size_t>(n));
      if (!marker.empty() && out.find(marker) != std::string::npos) return true;
    }
  }

 private:
  int fd_ = -1;
  bool connected_ = false;
};

size_t Count(const std::string& text, const std::string& what) {
  size_t count = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
  return count;
}

class ConnectionLimitsTest : public ServerFixture {
 protected:
  bool UserExists(const std::string& name) {
    bool found = false;
    WithStore([&](Store& store) {
      auto user = store.FindUserByName(name);
      ASSERT_TRUE(user.ok());
      found = user.value().has_value();
    });
    return found;
  }
};

TEST_F(ConnectionLimitsTest, ARequestInsideARefusedBodyIsNeverRun) {
  std::string inner_body = "finger=smuggler&username=smuggled&password=long-enough-secret";
  std::string inner = "POST /api/vorindel/createaccount.php HTTP/1.1\r\nHost: x\r\n"
                      "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
                      std::to_string(inner_body.size()) + "\r\n\r\n" + inner_body;
  RawConnection c(port_);
  ASSERT_TRUE(c.connected());
  ASSERT_TRUE(c.Send("POST /api/vorindel/authenticate.php HTTP/1.1\r\nHost: x\r\n"
                     "Content-Type: application/x-www-form-urlencoded\r\n"
                     "Content-Length: 100000\r\n\r\n"));
  std::string reply;
  ASSERT_TRUE(c.ReadUntilClosed(reply, 60, "FAIL_0004")) << reply;
  // The body goes on after the refusal, as a proxy in front would forward it.
  c.Send(inner);
  EXPECT_TRUE(c.ReadUntilClosed(reply, 60)) << "the connection stayed open after the refusal";
  EXPECT_EQ(reply.rfind("HTTP/1.1 413", 0), 0u) << reply;
  EXPECT_EQ(Count(reply, "HTTP/1.1 "), 1u) << reply;
  EXPECT_FALSE(UserExists("smuggled"));
}

TEST_F(ConnectionLimitsTest, NothingAfterAMalformedOrAmbiguousRequestIsRun) {
  // Each head is refused or read one way by one reader and another way by a
  // second: the request behind it on the same connection must never run.
  struct Case {
    const char* name;
    std::string head;
  };
  const std::string pad(9000, 'a');
  const Case cases[] = {
      {"a line too long for the parser", "GET /api/vorindel/maint.txt HTTP/1.1\r\nHost: x\r\nX-Pad: " + pad + "\r\n\r\n"},
      {"a line that is no request", "GARBAGE\r\n\r\n"},
      {"two lengths", "POST /api/vorindel/datetime.php HTTP/1.1\r\nHost: x\r\nContent-Length: 0\r\n"
                      "Content-Length: 100000\r\n\r\n"},
      {"a length and chunks", "POST /api/vorindel/datetime.php HTTP/1.1\r\nHost: x\r\nContent-Length: 0\r\n"
                              "Transfer-Encoding: chunked\r\n\r\n0\r\n\r\n"},
      {"chunks in other spelling", "POST /api/vorindel/datetime.php HTTP/1.1\r\nHost: x\r\n"
                                   "Transfer-Encoding: Chunked\r\n\r\n0\r\n\r\n"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string user = "smuggled" + std::to_string(++n);
    const std::string inner_body = "finger=smuggler" + std::to_string(n) + "&username=" + user +
                                   "&password=Strong-pass-99121";
    const std::string inner = "POST /api/vorindel/createaccount.php HTTP/1.1\r\nHost: x\r\n"
                              "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
                              std::to_string(inner_body.size()) + "\r\n\r\n" + inner_body;
    RawConnection raw(port_);
    ASSERT_TRUE(raw.connected());
    raw.Send(c.head + inner);
    std::string reply;
    EXPECT_TRUE(raw.ReadUntilClosed(reply, 60)) << "the connection stayed open";
    EXPECT_EQ(reply.find("userid"), std::string::npos) << reply;
    EXPECT_FALSE(UserExists(user));
  }
}

TEST_F(ConnectionLimitsTest, SlowClientsAreCutOffAndCannotStopOthers) {
  // Twice as many trickling clients as the server has workers.
  std::atomic<int> cut_off{0};
  std::vector<std::thread> attackers;
  for (int i = 0; i < 8; ++i) {
    attackers.emplace_back([&] {
      RawConnection c(port_);
      if (!c.connected() || !c.Send("POST /api/vorindel/datetime.php HTTP/1.1\r\nHost: x\r\n")) return;
      // One byte of a header every half second, for at most a minute.
      for (int n = 0; n < 120; ++n) {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        if (!c.Send("X")) {
          cut_off.fetch_add(1);
          return;
        }
      }
    });
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  // A probe during the attack is answered.
  httplib::Client probe("127.0.0.1", port_);
  probe.set_connection_timeout(30, 0);
  probe.set_read_timeout(30, 0);
  auto answer = probe.Get("/api/vorindel/maint.txt");
  EXPECT_EQ(answer ? answer->status : 0, 200) << "the probe was not answered during the attack";
  for (auto& t : attackers) t.join();
  // Each trickling client was cut off by the head deadline, long before its minute was up.
  EXPECT_EQ(cut_off.load(), 8);
}

TEST_F(ConnectionLimitsTest, RequestsInARowOnOneConnectionAreEachAnsweredUpToTheKeptLimit) {
  // Each request follows the reply to the one before at once, or comes in
  // two parts a moment apart, or three come in one write: every one is
  // answered once, and the connection closes after its hundredth reply.
  const std::string request = "GET /api/vorindel/maint.txt HTTP/1.1\r\nHost: x\r\n\r\n";
  RawConnection c(port_);
  ASSERT_TRUE(c.connected());
  std::string replies;
  int sent = 0;
  while (sent < 96) {
    ASSERT_TRUE(c.Send(request));
    ++sent;
    for (int reads = 0; reads < 100 && Count(replies, "HTTP/1.1 200") < size_t(sent); ++reads) {
      if (!c.ReadUntilClosed(replies, 30, "HTTP/1.1 200")) break;
    }
    ASSERT_EQ(Count(replies, "HTTP/1.1 200"), size_t(sent)) << replies;
  }
  ASSERT_TRUE(c.Send(request.substr(0, 20)));
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ASSERT_TRUE(c.Send(request.substr(20)));
  ASSERT_TRUE(c.Send(request + request + request));
  sent += 4;
  EXPECT_TRUE(c.ReadUntilClosed(replies, 30)) << "the connection stayed open after its last kept request";
  EXPECT_EQ(Count(replies, "HTTP/1.1 200"), size_t(sent)) << replies;
}

// Bodies without a length, sent in chunks: what is kept of every part counts.
struct ChunkedCase {
  const char* name;
  int parts;
  size_t name_bytes;
};

class ChunkedMultipartTest : public ConnectionLimitsTest,
                             public ::testing::WithParamInterface<ChunkedCase> {};

TEST_P(ChunkedMultipartTest, IsRefusedOnceItPassesTheLimit) {
  const ChunkedCase& c = GetParam();
  std::string body;
  for (int i = 0; i < c.parts; ++i)
    body += "--BOUNDARY\r\nContent-Disposition: form-data; name=\"" + std::string(c.name_bytes, 'n') +
            std::to_string(i) + "\"\r\n\r\nv\r\n";
  body += "--BOUNDARY--\r\n";
  auto result = client_->Post(
      "/api/vorindel/authenticate.php",
      [&body](size_t offset, httplib::DataSink& sink) {
        if (offset >= body.size()) {
          sink.done();
          return true;
        }
        return sink.write(body.data() + offset, std::min<size_t>(4096, body.size() - offset));
      },
      "multipart/form-data; boundary=BOUNDARY");
  ASSERT_TRUE(result);
  EXPECT_EQ(result->status, 413) << result->body;
}

INSTANTIATE_TEST_SUITE_P(Bodies, ChunkedMultipartTest,
                         ::testing::Values(ChunkedCase{"long_names", 20, 4096},
                                           ChunkedCase{"many_parts", 200, 8}),
                         [](const ::testing::TestParamInfo<ChunkedCase>& info) {
                           return std::string(info.param.name);
                         });

TEST_F(ConnectionLimitsTest, ASecondServerOnTheSamePortFailsToStart) {
  ServerOptions options;
  options.datasets = {{"", (dir_ / "second.db").string()}};
  options.port = port_;
  options.hash_cost = HashCost::Minimal();
  options.log_requests = false;
  auto second = WashServer::Create(options);
  ASSERT_TRUE(second.ok()) << second.error();
  auto started = second.value()->Start();
  ASSERT_FALSE(started.ok()) << "two servers share port " << port_;
  EXPECT_NE(started.error().find(std::to_string(port_)), std::string::npos) << started.error();
  EXPECT_NE(started.error().find("in use"), std::string::npos) << started.error();
  // The first one still answers.
  EXPECT_EQ(Get("maint.txt").status, 200);
}

}  // namespace
}  // namespace zserver::testing
