// The form and multipart parsing of the reference server, through the
// server itself: a server on loopback with the demo data, the station's
// device "fuzz-device" logged in. The input's first byte chooses the
// endpoint and whether the rest is sent as a URL-encoded or as a multipart
// body (boundary "zwfuzz"); the rest is the body, sent as one request.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <httplib.h>

#include "cli/serve_command.h"
#include "http/wash_server.h"

namespace {

constexpr const char* kEndpoints[] = {
    "authenticate.php", "getcompany.php", "getproducts.php", "setproduct.php", "setservice.php",
    "getservices.php", "licenseupload.php", "customproduct.php", "datetime.php", "admindata.php",
    "stats.php", "createaccount.php", "createcompany.php", "modifycompany.php",
};

[[noreturn]] void Fail(const char* why) {
  std::fprintf(stderr, "server fuzz: %s\n", why);
  std::abort();
}

struct Server {
  Server() {
    std::string pattern = (std::filesystem::temp_directory_path() / "zw-fuzz-XXXXXX").string();
    if (!mkdtemp(pattern.data())) Fail("no temporary folder");
    dir = pattern;
    const std::string accounts = (dir / "accounts.json").string();
    std::ofstream(accounts) << R"({"accounts": [{"username": "station", "password": "fuzz-station-pass",)"
                               R"( "company": "station", "role": "administrator"}]})";
    const std::string db = (dir / "wash.db").string();
    if (zserver::SeedDemoCommand({"--db", db, "--accounts", accounts}) != 0) Fail("the demo data was not seeded");
    zserver::ServerOptions options;
    options.datasets.push_back({"", db, false});
    options.photos_dir = (dir / "photos").string();
    options.threads = 2;
    options.log_requests = false;
    options.hash_cost = zserver::HashCost::Minimal();
    auto created = zserver::WashServer::Create(std::move(options));
    if (!created) Fail("the server was not created");
    server = std::move(created.value());
    auto started = server->Start();
    if (!started) Fail("the server did not start");
    port = started.value();
    httplib::Client client("127.0.0.1", port);
    auto login = client.Post("/api/vorindel/authenticate.php",
                             httplib::Params{{"finger", "fuzz-device"}, {"username", "station"},
                                             {"password", "fuzz-station-pass"}});
    if (!login || login->body.find("OK") == std::string::npos) Fail("the station did not log in");
  }
  ~Server() {
    server->Stop();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }

  // Sends `request` on a new connection and reads the reply to its end.
  void Exchange(const std::string& request) const {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) Fail("no socket");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The server's listen queue may be full for a moment; it is asked again.
    int tries = 0;
    while (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
      if (++tries == 200) Fail("no connection");
      usleep(10000);
    }
    std::size_t sent = 0;
    while (sent < request.size()) {
      const ssize_t n = send(fd, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) break;  // the server closed early: a refused body
      sent += static_cast<std::size_t>(n);
    }
    shutdown(fd, SHUT_WR);
    char buffer[4096];
    while (recv(fd, buffer, sizeof buffer, 0) > 0) {
    }
    // Closed with a reset: a closed connection kept waiting would, after
    // thousands of inputs, leave no local port for the next one.
    linger no_wait{1, 0};
    setsockopt(fd, SOL_SOCKET, SO_LINGER, &no_wait, sizeof no_wait);
    close(fd);
  }

  std::filesystem::path dir;
  std::unique_ptr<zserver::WashServer> server;
  int port = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Server server;
  if (size == 0) return 0;
  const std::size_t endpoints = sizeof kEndpoints / sizeof kEndpoints[0];
  const char* endpoint = kEndpoints[(data[0] & 0x7F) % endpoints];
  const bool multipart = data[0] & 0x80;
  const std::string body(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::string request = std::string("POST /api/vorindel/") + endpoint + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
  request += multipart ? "Content-Type: multipart/form-data; boundary=zwfuzz\r\n"
                       : "Content-Type: application/x-www-form-urlencoded\r\n";
  request += "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n";
  request += body;
  server.Exchange(request);
  return 0;
}
