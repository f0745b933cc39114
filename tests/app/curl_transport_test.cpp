// The desktop HTTP transport against a real HTTP server on loopback, started
// by the test: GET, URL-encoded and multipart POSTs as the server reads them,
// time-out, refused connection, HTTP errors, byte counts, redirects, the
// schemes it refuses, cancelling, and HTTPS that refuses an unverified server.
#include <gtest/gtest.h>
#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>

#include "platform/desktop/curl_transport.h"
#include "platform/desktop/frame_pacer.h"

namespace zw {
namespace {

// What the server saw of the last form it was sent.
struct Seen {
  std::string content_type;
  // The raw, still encoded body, stored by /form only; finger and note hold the decoded values.
  std::string body;
  std::string finger;
  std::string note;
  // The three file fields are filled by /upload only.
  std::string file_name;
  std::string file_type;
  std::string file_bytes;
};

// Registers its routes, binds a free port and then serves from a thread of its own. Handlers run
// outside the test's thread, so what they share with it, seen_ and released_, is guarded by
// mutex_. The server is held by reference and must outlive this object.
class LoopbackServer {
 public:
  explicit LoopbackServer(httplib::Server& server) : server_(server) {
    server_.Get("/hello", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("hello world", "text/plain");
    });
    server_.Get("/moved", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/hello"); });
    // The body claims success while the status says failure, so a test can tell which of the two
    // the transport goes by.
    server_.Get("/fail", [](const httplib::Request&, httplib::Response& res) {
      res.status = 500;
      res.set_content(R"({"code":"OK"})", "application/json");
    });
    server_.Post("/form", [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard<std::mutex> lock(mutex_);
      seen_.content_type = req.get_header_value("Content-Type");
      seen_.body = req.body;
      seen_.finger = req.get_param_value("finger");
      seen_.note = req.get_param_value("note");
      res.set_content("form received", "text/plain");
    });
    server_.Post("/upload", [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard<std::mutex> lock(mutex_);
      seen_.content_type = req.get_header_value("Content-Type");
      // In a multipart body the plain text field is read as a part too, hence the same call as for
      // the photo.
      seen_.finger = req.get_file_value("finger").content;
      const auto photo = req.get_file_value("photo");
      seen_.file_name = photo.filename;
      seen_.file_type = photo.content_type;
      seen_.file_bytes = photo.content;
      res.set_content("upload received", "text/plain");
    });
    server_.Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
      std::unique_lock<std::mutex> lock(mutex_);
      // Holds the answer back until the destructor releases it, or for 10 seconds at most. Waiting
      // gives up the mutex, so seen() and the other handlers are not blocked meanwhile.
      release_.wait_for(lock, std::chrono::seconds(10), [this] { return released_; });
      res.set_content("finally", "text/plain");
    });
    // Binding comes before the thread starts, so the port is known by the time the constructor
    // returns and tests can build their addresses from it.
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
  }
  // Waiting handlers are released first. The server's loop does not end before its workers do, so
  // a pending /slow request could otherwise hold up join() for up to 10 seconds.
  ~LoopbackServer() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      released_ = true;
    }
    release_.notify_all();
    server_.stop();
    thread_.join();
  }

  int port() const { return port_; }
  // Hands out a copy made under the lock, so the test can read it while handlers may still write.
  Seen seen() {
    std::lock_guard<std::mutex> lock(mutex_);
    return seen_;
  }

 private:
  httplib::Server& server_;
  std::mutex mutex_;
  std::condition_variable release_;
  bool released_ = false;
  Seen seen_;
  int port_ = 0;
  std::thread thread_;
};

// Polls until the request is over, the way a frame loop would, sleeping only
// while nothing moves. Gives up after a generous bound so that a fault shows
// as a failure, not a hang.
void Drive(CurlTransport& transport, const HttpRequest& request) {
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!request.progress().done && std::chrono::steady_clock::now() < give_up) {
    transport.Poll();
    transport.WaitForCompletion(10);
  }
}

HttpRequestParams Params(HttpMethod method, std::string url, HttpForm form = {}, double timeout = 8) {
  HttpRequestParams params;
  params.method = method;
  params.url = std::move(url);
  params.form = std::move(form);
  params.timeout_seconds = timeout;
  return params;
}

class CurlTransportTest : public ::testing::Test {
 protected:
  std::string Url(const char* path) const { return "http://127.0.0.1:" + std::to_string(loopback.port()) + path; }
  // Returns null without driving anything if the transport refuses the request. Otherwise the
  // request comes back finished, unless Drive() gave up on it.
  std::unique_ptr<HttpRequest> Run(HttpRequestParams params) {
    std::unique_ptr<HttpRequest> request = transport.Start(std::move(params));
    if (request) Drive(transport, *request);
    return request;
  }

  // The order of these members matters, since they are destroyed in reverse: first the transport
  // with its connections, then the loopback wrapper, which stops and joins the server thread, and
  // last the server that thread was using.
  httplib::Server server;
  LoopbackServer loopback{server};
  CurlTransport transport;
};

TEST_F(CurlTransportTest, GetReadsTheBodyAndCountsIt) {
  ASSERT_TRUE(transport.ok());
  auto request = transport.Start(Params(HttpMethod::Get, Url("/hello")));
  ASSERT_NE(request, nullptr);
  EXPECT_FALSE(request->progress().done);  // nothing happens before a poll
  Drive(transport, *request);
  const HttpProgress& p = request->progress();
  EXPECT_TRUE(p.done);
  EXPECT_FALSE(p.network_error);
  EXPECT_FALSE(p.http_error);
  EXPECT_EQ(p.status, 200);
  EXPECT_EQ(p.body, "hello world");
  EXPECT_EQ(p.bytes_received, 11u);
  // A GET has no body, and the request's own headers are not counted as sent.
  EXPECT_EQ(p.bytes_sent, 0u);
  // The finished request has left the transport although its object still exists and can be read.
  EXPECT_EQ(transport.InFlight(), 0);
}

TEST_F(CurlTransportTest, TextFormIsUrlEncoded) {
  HttpForm form;
  form.push_back({"finger", "dev 1"});
  // The value holds characters that carry meaning in a form, and two bytes outside ASCII. Sent
  // unescaped, the ampersand would end the note after "a" and start another field named "b".
  form.push_back({"note", "a&b=c/\xd7\x90"});
  auto request = Run(Params(HttpMethod::Post, Url("/form"), form));
  ASSERT_NE(request, nullptr);
  EXPECT_EQ(request->progress().body, "form received");
  const Seen seen = loopback.seen();
  EXPECT_EQ(seen.content_type, "application/x-www-form-urlencoded");
  EXPECT_EQ(seen.finger, "dev 1");
  EXPECT_EQ(seen.note, "a&b=c/\xd7\x90");
  // The count is that of the encoded body on the wire, which is longer than the plain values
  // because of the escapes.
  EXPECT_EQ(request->progress().bytes_sent, seen.body.size());
  EXPECT_EQ(request->progress().bytes_received, 13u);
}

TEST_F(CurlTransportTest, FormWithAFileIsMultipart) {
  // The length is given because the data contains zero bytes: without it the string would end
  // after the first 4 of its 17 bytes, and the test would miss a transport that cuts files at a
  // zero.
  const std::string jpeg("\xff\xd8\xff\xe0\0\x10JFIF\0binary", 17);
  HttpForm form;
  form.push_back({"finger", "dev-1"});
  // The third value marks the field as a file, and that alone turns the whole form into multipart.
  form.push_back({"photo", jpeg, true});
  auto request = Run(Params(HttpMethod::Post, Url("/upload"), form));
  ASSERT_NE(request, nullptr);
  EXPECT_EQ(request->progress().body, "upload received");
  const Seen seen = loopback.seen();
  // Only the beginning is compared, because the boundary follows it in the header.
  EXPECT_EQ(seen.content_type.rfind("multipart/form-data", 0), 0u) << seen.content_type;
  EXPECT_EQ(seen.finger, "dev-1");
  // The form supplies neither a file name nor a type, so both of these come from the transport.
  EXPECT_EQ(seen.file_name, "photo.dat");
  EXPECT_EQ(seen.file_type, "application/octet-stream");
  EXPECT_EQ(seen.file_bytes, jpeg);
  EXPECT_GT(request->progress().bytes_sent, jpeg.size());  // the parts' headers travel too
}

TEST_F(CurlTransportTest, StatusOf400OrMoreIsAnHttpError) {
  auto request = Run(Params(HttpMethod::Get, Url("/fail")));
  const HttpProgress& p = request->progress();
  // An HTTP error still counts as a completed exchange: the body is delivered, and network_error
  // stays false because the server did answer.
  EXPECT_TRUE(p.done);
  EXPECT_TRUE(p.http_error);
  EXPECT_FALSE(p.network_error);
  EXPECT_EQ(p.status, 500);
  EXPECT_EQ(p.error, "HTTP error 500");
  EXPECT_EQ(p.body, R"({"code":"OK"})");

  // No route matches this path, so the server itself answers 404.
  auto missing = Run(Params(HttpMethod::Get, Url("/nowhere")));
  EXPECT_TRUE(missing->progress().http_error);
  EXPECT_EQ(missing->progress().status, 404);
}

TEST_F(CurlTransportTest, RedirectIsFollowed) {
  auto request = Run(Params(HttpMethod::Get, Url("/moved")));
  // The caller sees the final answer only, with the status of /hello and not that of the redirect.
  EXPECT_EQ(request->progress().status, 200);
  EXPECT_EQ(request->progress().body, "hello world");
}

TEST_F(CurlTransportTest, SlowServerTimesOut) {
  // The server would hold the answer for 10 seconds, so the limit of 0.3 runs out first.
  auto request = Run(Params(HttpMethod::Get, Url("/slow"), {}, 0.3));
  const HttpProgress& p = request->progress();
  EXPECT_TRUE(p.done);
  EXPECT_TRUE(p.network_error);
  EXPECT_NE(p.error.find("timed out"), std::string::npos) << p.error;
  EXPECT_EQ(p.body, "");
}

TEST_F(CurlTransportTest, DestroyingARequestInFlightCancelsIt) {
  auto request = transport.Start(Params(HttpMethod::Get, Url("/slow")));
  // A few polls get the transfer going. It cannot complete in the meantime, because /slow answers
  // only on release or after 10 seconds.
  for (int i = 0; i < 5; ++i) transport.Poll();
  EXPECT_EQ(transport.InFlight(), 1);
  request.reset();
  EXPECT_EQ(transport.InFlight(), 0);
  // Cancelling must leave the transport usable, so another request has to go through on the same
  // one.
  auto next = Run(Params(HttpMethod::Get, Url("/hello")));
  EXPECT_EQ(next->progress().body, "hello world");
}

// The frame loop of the desktop: the pacer's wait, then the frame's Poll.
// A Poll after a wait in which no socket stirred steps nothing; what comes
// later (a reply, or libcurl's own time-out with no socket activity at all)
// must still end the request. A host name is first resolved, and may offer
// an address nobody listens on before the right one.
TEST_F(CurlTransportTest, RequestsEndThroughThePacedFrameLoop) {
  struct Case {
    const char* host;
    const char* path;
    double timeout;
    const char* body;
    bool network_error;
  } cases[] = {{"127.0.0.1", "/hello", 8, "hello world", false},
               {"127.0.0.1", "/slow", 0.3, "", true},
               {"localhost", "/hello", 8, "hello world", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.host) + c.path);
    FramePacer pacer(&transport);
    const std::string url = "http://" + std::string(c.host) + ":" + std::to_string(loopback.port()) + c.path;
    auto request = transport.Start(Params(HttpMethod::Get, url, {}, c.timeout));
    ASSERT_NE(request, nullptr);
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!request->progress().done && std::chrono::steady_clock::now() < give_up) {
      pacer.WaitForNextFrame();
      transport.Poll();
    }
    EXPECT_TRUE(request->progress().done);
    EXPECT_EQ(request->progress().network_error, c.network_error) << request->progress().error;
    EXPECT_EQ(request->progress().body, c.body);
    EXPECT_EQ(transport.InFlight(), 0);
  }
}

// With a transfer in flight and nothing coming, a frame lasts one frame: never
// less, and not rounded up to whole milliseconds (17 ms frames, 59 a second).
// A late wake-up makes a frame longer; the shortest of many shows the wait.
TEST_F(CurlTransportTest, FrameWithATransferInFlightLastsOneFrame) {
  auto request = transport.Start(Params(HttpMethod::Get, Url("/slow")));
  ASSERT_NE(request, nullptr);
  FramePacer pacer(&transport);
  for (int i = 0; i < 5; ++i) {  // the request is sent
    pacer.WaitForNextFrame();
    transport.Poll();
  }
  using Clock = std::chrono::steady_clock;
  Clock::duration shortest = Clock::duration::max();
  Clock::time_point last = Clock::now();
  for (int i = 0; i < 40; ++i) {
    pacer.WaitForNextFrame();
    const Clock::time_point now = Clock::now();
    shortest = std::min(shortest, now - last);
    last = now;
    transport.Poll();
  }
  ASSERT_FALSE(request->progress().done);
  EXPECT_GE(shortest, std::chrono::microseconds(16600));
  EXPECT_LT(shortest, std::chrono::microseconds(16900));
}

// A loop that polls every frame and never waits (the virtual clock's) still
// moves a transfer to its end.
TEST_F(CurlTransportTest, RequestEndsThroughPollsAlone) {
  auto request = transport.Start(Params(HttpMethod::Get, Url("/hello")));
  ASSERT_NE(request, nullptr);
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!request->progress().done && std::chrono::steady_clock::now() < give_up) {
    transport.Poll();
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  EXPECT_EQ(request->progress().body, "hello world");
  EXPECT_EQ(transport.InFlight(), 0);
}

// libcurl's own timer that comes due while the loop is busy elsewhere, after
// a quiet wait: the next Poll alone must step it, with no wait to wake it.
TEST_F(CurlTransportTest, PollAfterAQuietWaitStepsATimerThatCameDue) {
  auto request = transport.Start(Params(HttpMethod::Get, Url("/slow"), {}, 0.3));
  ASSERT_NE(request, nullptr);
  // The request is sent and the server stays silent: the last wait is quiet.
  for (int i = 0; i < 10; ++i) {
    transport.Poll();
    transport.WaitForCompletion(5);
  }
  ASSERT_FALSE(request->progress().done);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));  // the time-out is now due
  transport.Poll();
  EXPECT_TRUE(request->progress().done);
  EXPECT_TRUE(request->progress().network_error);
  EXPECT_NE(request->progress().error.find("timed out"), std::string::npos) << request->progress().error;
}

TEST(CurlTransportAlone, RefusedPortIsANetworkError) {
  // A socket bound to a port but not listening: connections to it are refused.
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // The port in addr is zero, which lets the system choose a free one; getsockname() then tells
  // which.
  ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  socklen_t len = sizeof addr;
  ASSERT_EQ(getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len), 0);
  const int port = ntohs(addr.sin_port);

  CurlTransport transport;
  auto request = transport.Start(Params(HttpMethod::Get, "http://127.0.0.1:" + std::to_string(port) + "/x"));
  ASSERT_NE(request, nullptr);
  Drive(transport, *request);
  // Closed only after the request is over: while the socket holds the port, no other program can
  // take it and accept the connection.
  close(fd);
  const HttpProgress& p = request->progress();
  EXPECT_TRUE(p.done);
  EXPECT_TRUE(p.network_error);
  // No response arrived, so there is no status to report.
  EXPECT_EQ(p.status, 0);
  EXPECT_FALSE(p.error.empty());
}

double ThreadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// A connection kept for the next request, which its server then closes, stirs
// while another transfer waits: the wait goes on sleeping instead of turning
// on it, and a later request still goes through.
TEST(CurlTransportAlone, AKeptConnectionClosedByItsServerIsLeftAlone) {
  CurlTransport transport;
  auto server = std::make_unique<httplib::Server>();
  server->set_keep_alive_timeout(1);  // it closes the kept connection after a second
  auto loopback = std::make_unique<LoopbackServer>(*server);
  auto first = transport.Start(Params(HttpMethod::Get, "http://127.0.0.1:" + std::to_string(loopback->port()) + "/hello"));
  ASSERT_NE(first, nullptr);
  Drive(transport, *first);
  ASSERT_EQ(first->progress().body, "hello world");

  // A listener that takes connections and never answers keeps one in flight.
  const int silent = socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(silent, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(silent, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ASSERT_EQ(listen(silent, 4), 0);
  socklen_t len = sizeof addr;
  ASSERT_EQ(getsockname(silent, reinterpret_cast<sockaddr*>(&addr), &len), 0);
  auto waiting = transport.Start(
      Params(HttpMethod::Get, "http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/never", {}, 30));
  ASSERT_NE(waiting, nullptr);
  FramePacer pacer(&transport);
  for (int i = 0; i < 5; ++i) {  // the request is sent
    pacer.WaitForNextFrame();
    transport.Poll();
  }
  loopback.reset();  // the kept connection is closed at the server's end
  server.reset();

  const double cpu_before = ThreadCpuSeconds();
  const auto wall_before = std::chrono::steady_clock::now();
  for (int i = 0; i < 15; ++i) {
    pacer.WaitForNextFrame();
    transport.Poll();
  }
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall_before).count();
  EXPECT_FALSE(waiting->progress().done);
  EXPECT_LT(ThreadCpuSeconds() - cpu_before, wall / 4);  // slept, not spun
  waiting.reset();
  close(silent);

  httplib::Server again;
  again.set_keep_alive_timeout(1);
  LoopbackServer next_loopback(again);
  auto next = transport.Start(Params(HttpMethod::Get, "http://127.0.0.1:" + std::to_string(next_loopback.port()) + "/hello"));
  ASSERT_NE(next, nullptr);
  Drive(transport, *next);
  EXPECT_EQ(next->progress().body, "hello world");
}

// A transport may refuse such an address at once with null or let the request fail; both pass, as
// long as no content comes back.
TEST(CurlTransportAlone, SchemesOtherThanHttpAreNotFetched) {
  CurlTransport transport;
  for (const char* url : {"file:///etc/hostname", "ftp://127.0.0.1/x", "gopher://127.0.0.1/x"}) {
    auto request = transport.Start(Params(HttpMethod::Get, url));
    if (!request) continue;  // refused outright is as good
    Drive(transport, *request);
    EXPECT_TRUE(request->progress().network_error) << url;
    EXPECT_EQ(request->progress().body, "") << url;
  }
}

// A self-signed certificate and its key, written as PEM files.
bool WriteSelfSignedCertificate(const std::string& cert_path, const std::string& key_path) {
  EVP_PKEY* key = EVP_EC_gen("P-256");
  if (!key) return false;
  X509* cert = X509_new();
  ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
  X509_gmtime_adj(X509_getm_notBefore(cert), 0);
  X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
  X509_set_pubkey(cert, key);
  X509_NAME* name = X509_get_subject_name(cert);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
  // Issuer and subject are the same name and the key signs its own certificate, so no known
  // authority stands behind it.
  X509_set_issuer_name(cert, name);
  // Signing comes last because the signature covers the fields set above. The call returns the
  // signature's size, and 0 on failure.
  bool ok = X509_sign(cert, key, EVP_sha256()) > 0;
  FILE* c = std::fopen(cert_path.c_str(), "w");
  FILE* k = std::fopen(key_path.c_str(), "w");
  ok = ok && c && k && PEM_write_X509(c, cert) && PEM_write_PrivateKey(k, key, nullptr, nullptr, 0, nullptr, nullptr);
  if (c) std::fclose(c);
  if (k) std::fclose(k);
  // The certificate holds its own reference to the key, so both are released here, whether or not
  // writing succeeded.
  X509_free(cert);
  EVP_PKEY_free(key);
  return ok;
}

TEST(CurlTransportAlone, HttpsRefusesAServerItCannotVerify) {
  const auto folder = std::filesystem::temp_directory_path();
  // The process number keeps test runs at the same time from overwriting each other's files.
  const std::string cert = (folder / ("zw-cert-" + std::to_string(getpid()) + ".pem")).string();
  const std::string key = (folder / ("zw-key-" + std::to_string(getpid()) + ".pem")).string();
  ASSERT_TRUE(WriteSelfSignedCertificate(cert, key));
  httplib::SSLServer server(cert.c_str(), key.c_str());
  ASSERT_TRUE(server.is_valid());
  // The server read both files in its constructor, so they can go before it starts serving.
  std::filesystem::remove(cert);
  std::filesystem::remove(key);
  bool served = false;
  std::mutex mutex;
  server.Get("/secret", [&](const httplib::Request&, httplib::Response& res) {
    std::lock_guard<std::mutex> lock(mutex);
    served = true;
    res.set_content("secret", "text/plain");
  });
  const int port = server.bind_to_any_port("127.0.0.1");
  std::thread thread([&] { server.listen_after_bind(); });

  CurlTransport transport;
  auto request = transport.Start(Params(HttpMethod::Get, "https://127.0.0.1:" + std::to_string(port) + "/secret"));
  ASSERT_NE(request, nullptr);
  Drive(transport, *request);
  // The server is stopped and joined before the checks, so no handler can still be running when
  // served is read.
  server.stop();
  thread.join();
  EXPECT_TRUE(request->progress().network_error);
  EXPECT_EQ(request->progress().body, "");
  std::lock_guard<std::mutex> lock(mutex);
  // The handler did not run, so the connection failed before the request was sent, not merely when
  // the answer was read.
  EXPECT_FALSE(served);
}

}  // namespace
}  // namespace zw
