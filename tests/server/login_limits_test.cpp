// Login limits under attack: oversized names, concurrent guesses, guesses
// from many devices of one source, limits shared by server processes, and
// unknown names that cost as much as wrong passwords.
#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

#include "server_fixture.h"

namespace zserver::testing {
namespace {

class LoginLimitsTest : public ServerFixture {
 protected:
  void SetUp() override {
    ServerFixture::SetUp();
    SeedFleetAndWash();
  }
  HttpResult Login(const std::string& finger, const std::string& user, const std::string& password) {
    return Post("authenticate.php", {{"finger", finger}, {"username", user}, {"password", password}});
  }
};

TEST_F(LoginLimitsTest, AnOversizedNameIsRefusedBeforeAnythingIsKept) {
  std::string huge(60 * 1024, 'a');
  HttpResult login = Login("dev-1", huge, "whatever-pass");
  EXPECT_EQ(login.code(), "FAIL_0001") << login.body.substr(0, 200);
  EXPECT_EQ(login.json["field"], "username");
  // Nothing of it was counted: no counter carries the name.
  WithStore([&](Store& store) {
    auto count = store.CounterValue("login-user:" + huge, 0);
    ASSERT_TRUE(count.ok());
    EXPECT_EQ(count.value(), 0);
  });
  // The photo upload checks its login the same way.
  httplib::MultipartFormDataItems upload = {{"finger", "dev-2", "", ""},
                                            {"username", std::string(4 * 1024 * 1024, 'b'), "", ""},
                                            {"password", "whatever-pass", "", ""},
                                            {"bindata", "not a photo", "photo.jpg", "image/jpeg"}};
  auto r = client_->Post("/api/vorindel/licenseupload.php", upload);
  ASSERT_TRUE(r);
  nlohmann::json reply = nlohmann::json::parse(r->body, nullptr, false);
  ASSERT_TRUE(reply.is_object()) << r->body.substr(0, 200);
  EXPECT_EQ(reply["code"], "FAIL_0001");
}

TEST_F(LoginLimitsTest, ConcurrentWrongPasswordsAreCheckedNoMoreThanTheLimit) {
  std::atomic<int> checked{0}, refused{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 20; ++t) {
    threads.emplace_back([&, t] {
      httplib::Client c("127.0.0.1", port_);
      c.set_read_timeout(180, 0);
      for (int i = 0; i < 10; ++i) {
        std::string finger = "guess-" + std::to_string(t) + "-" + std::to_string(i);
        auto r = c.Post("/api/vorindel/authenticate.php",
                        httplib::Params{{"finger", finger}, {"username", "washadmin"}, {"password", "wrong-pass"}});
        if (!r) continue;
        if (r->body == "ERROR incorrect password") checked.fetch_add(1);
        else if (r->body.find("FAIL_0003") != std::string::npos) refused.fetch_add(1);
      }
    });
  }
  for (auto& t : threads) t.join();
  // More than 10 failures block the name: the 11th is the last one checked.
  EXPECT_LE(checked.load(), 11);
  EXPECT_GE(checked.load(), 1);
  EXPECT_EQ(checked.load() + refused.load(), 200);
}

TEST_F(LoginLimitsTest, ManyDevicesOfOneSourceAreLimitedTogether) {
  // Each guess from a device of its own, on a name of its own.
  for (int i = 0; i < 101; ++i)
    ASSERT_EQ(Login("device-" + std::to_string(i), "nobody" + std::to_string(i), "wrong-pass").body,
              "ERROR incorrect usename") << i;
  EXPECT_EQ(Login("one-more-device", "washadmin", "password123").code(), "FAIL_0003");
  AdvanceSeconds(16 * 60);
  EXPECT_EQ(Login("one-more-device", "washadmin", "password123").code(), "OK");
}

TEST_F(LoginLimitsTest, RightPasswordsDoNotUseUpTheSourcesAttempts) {
  for (int i = 0; i < 120; ++i)
    ASSERT_EQ(Login("station-" + std::to_string(i % 3), "washadmin", "password123").code(), "OK") << i;
}

TEST_F(LoginLimitsTest, TheLimitHoldsAcrossServerProcesses) {
  ServerOptions options;
  options.datasets = {{"", main_db_}};
  options.hash_cost = HashCost::Minimal();
  options.log_requests = false;
  auto other = WashServer::Create(options);
  ASSERT_TRUE(other.ok()) << other.error();
  auto port = other.value()->Start();
  ASSERT_TRUE(port.ok()) << port.error();
  for (int i = 0; i < 11; ++i)
    ASSERT_EQ(Login("dev-" + std::to_string(i), "washadmin", "wrong-pass").body, "ERROR incorrect password");
  httplib::Client second("127.0.0.1", port.value());
  second.set_read_timeout(180, 0);
  auto r = second.Post("/api/vorindel/authenticate.php",
                       httplib::Params{{"finger", "dev-x"}, {"username", "washadmin"}, {"password", "password123"}});
  ASSERT_TRUE(r);
  EXPECT_NE(r->body.find("FAIL_0003"), std::string::npos) << r->body;
  other.value()->Stop();
}

// With real password hashing, an unknown name costs what a wrong password costs.
class LoginCostTest : public ServerFixture {
 protected:
  void Configure(ServerOptions& options) override { options.hash_cost = HashCost::Interactive(); }
};

TEST_F(LoginCostTest, AnUnknownNameCostsAsMuchAsAWrongPassword) {
  ASSERT_EQ(Post("createaccount.php", {{"finger", "reg"}, {"username", "timing.user"},
                                       {"password", "long-enough-secret"}}).code(),
            "OK");
  auto cost = [&](const std::string& finger, const std::string& user) {
    auto started = std::chrono::steady_clock::now();
    HttpResult r = Post("authenticate.php", {{"finger", finger}, {"username", user}, {"password", "wrong-pass"}});
    EXPECT_NE(r.body.find("ERROR incorrect"), std::string::npos) << r.body;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  };
  // The cheapest of several interleaved tries of each: a loaded machine slows both alike.
  double wrong = 1e9, unknown = 1e9;
  for (int i = 0; i < 4; ++i) {
    wrong = std::min(wrong, cost("w" + std::to_string(i), "timing.user"));
    unknown = std::min(unknown, cost("u" + std::to_string(i), "nobody.here"));
  }
  // Without a dummy hash the unknown name answers about a hundred times faster.
  EXPECT_GT(unknown, wrong * 0.3) << "unknown " << unknown << " s, wrong password " << wrong << " s";
}

// Behind nginx every request comes from the proxy's address: the source of a
// login is then the client address the proxy forwards, and only from it.
class ProxiedLoginLimitsTest : public LoginLimitsTest {
 protected:
  void Configure(ServerOptions& options) override { options.trusted_proxy = "127.0.0.1"; }
  std::string LoginFrom(const std::string& client, const std::string& finger, const std::string& password) {
    httplib::Client http("127.0.0.1", port_);
    http.set_read_timeout(180, 0);
    auto r = http.Post("/api/vorindel/authenticate.php", {{"X-Forwarded-For", client}},
                       httplib::Params{{"finger", finger}, {"username", "nobody-" + finger}, {"password", password}});
    return r ? r->body : std::string("no reply");
  }
};

TEST_F(ProxiedLoginLimitsTest, OneClientBehindTheProxyLocksOutOnlyItself) {
  for (int i = 0; i < 101; ++i) LoginFrom("203.0.113.7", "guess-" + std::to_string(i), "wrong-pass");
  httplib::Client http("127.0.0.1", port_);
  auto other = http.Post("/api/vorindel/authenticate.php", {{"X-Forwarded-For", "203.0.113.8"}},
                         httplib::Params{{"finger", "station"}, {"username", "washadmin"}, {"password", "password123"}});
  ASSERT_TRUE(other);
  EXPECT_NE(other->body.find("\"OK\""), std::string::npos) << other->body;
  auto same = http.Post("/api/vorindel/authenticate.php", {{"X-Forwarded-For", "203.0.113.7"}},
                        httplib::Params{{"finger", "station2"}, {"username", "washadmin"}, {"password", "password123"}});
  ASSERT_TRUE(same);
  EXPECT_NE(same->body.find("FAIL_0003"), std::string::npos) << same->body;
}

TEST_F(LoginLimitsTest, AForwardedAddressFromAnUntrustedPeerIsIgnored) {
  // Without a trusted proxy, a client cannot pick its own source.
  httplib::Client http("127.0.0.1", port_);
  for (int i = 0; i < 101; ++i)
    http.Post("/api/vorindel/authenticate.php", {{"X-Forwarded-For", "198.51.100." + std::to_string(i)}},
              httplib::Params{{"finger", "g-" + std::to_string(i)}, {"username", "nobody" + std::to_string(i)},
                              {"password", "wrong-pass"}});
  EXPECT_EQ(Login("one-more-device", "washadmin", "password123").code(), "FAIL_0003");
}

}  // namespace
}  // namespace zserver::testing
