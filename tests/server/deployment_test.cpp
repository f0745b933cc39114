// A deployment of deploy/zelvora-deploy (see shared_database_fixture.h):
// one of its processes killed during a burst of writes loses nothing that it
// acknowledged, nginx sends the rest to the others, and the process started
// again serves.
#include <signal.h>

#include <atomic>
#include <cstdlib>
#include <thread>

#include "shared_database_fixture.h"
#include "util/text.h"

namespace zserver::testing {
namespace {

class DeploymentTest : public SharedDatabaseFixture {
 protected:
  void SetUp() override {
    if (!OnDeployment()) GTEST_SKIP() << "needs a deployment: ZELVORA_TEST_DEPLOYMENT=FOLDER";
    SharedDatabaseFixture::SetUp();
    if (HasFatalFailure()) return;
    SeedFleetAndWash();
  }
  httplib::Params NewVehicle(const std::string& device, const std::string& plate) {
    return {{"finger", device}, {"companyid", std::to_string(fleet_id_)},
            {"licenseplate", plate}, {"category", "vans"}, {"phonenumber", "0501112223"},
            {"servicetype", "1"}, {"period", "2"}, {"producttype", "3"}, {"maxservices", "5"}};
  }
};

struct Acknowledged {
  std::string plate;
  int64_t product = 0;
};

TEST_F(DeploymentTest, AKilledProcessLosesNoAcknowledgedWrite) {
  constexpr int kSenders = 4;
  constexpr int kWrites = 60;  // per sender
  std::vector<std::string> devices;
  for (int i = 0; i < kSenders; ++i) {
    devices.push_back(Unique("burst-device"));
    AddSession(devices.back(), fleet_user_);
  }
  const auto victim = ParseInt(DeploymentFile("server-2.pid"));
  ASSERT_TRUE(victim);

  std::atomic<int> done{0};
  std::vector<std::vector<Acknowledged>> acknowledged(kSenders);
  std::vector<int> failed(kSenders, 0);
  std::vector<std::thread> senders;
  for (int s = 0; s < kSenders; ++s) {
    senders.emplace_back([&, s] {
      auto client = ClientOf(0);  // kept alive, as the application keeps it
      for (int w = 0; w < kWrites; ++w) {
        std::string plate = UniquePlate();
        auto r = client->Post("/api/vorindel/setproduct.php", NewVehicle(devices[s], plate));
        nlohmann::json reply = r ? nlohmann::json::parse(r->body, nullptr, false) : nlohmann::json();
        if (reply.is_object() && reply.value("code", "") == "OK")
          acknowledged[s].push_back({plate, ParseInt(reply.value("productid", "")).value_or(0)});
        else
          ++failed[s];
        ++done;
      }
    });
  }
  while (done.load() < kSenders * kWrites / 3) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_EQ(::kill(static_cast<pid_t>(*victim), SIGKILL), 0);
  for (auto& sender : senders) sender.join();

  int total_failed = 0;
  size_t total_acknowledged = 0;
  for (int s = 0; s < kSenders; ++s) {
    total_failed += failed[s];
    total_acknowledged += acknowledged[s].size();
    for (const Acknowledged& a : acknowledged[s]) {
      auto stored = Product(a.product);
      ASSERT_TRUE(stored) << "acknowledged product " << a.product << " is lost";
      EXPECT_EQ(stored->plate, a.plate);
    }
  }
  // Only what was in flight on the killed process fails: a request per sender
  // and one per connection that nginx kept open to it (two workers).
  EXPECT_LE(total_failed, kSenders * 3) << total_acknowledged << " acknowledged";

  // Started again, the process serves.
  std::string revive = std::string("'") + ZELVORA_DEPLOY_SCRIPT + "' revive --dir '" +
                       std::getenv("ZELVORA_TEST_DEPLOYMENT") + "'";
  ASSERT_EQ(std::system(revive.c_str()), 0);
  auto port = ParseInt(DeploymentFile("server-2.port"));
  ASSERT_TRUE(port);
  httplib::Client direct("127.0.0.1", static_cast<int>(*port));
  direct.set_read_timeout(180, 0);
  const std::string plate = UniquePlate();
  auto r = direct.Post("/api/vorindel/setproduct.php", NewVehicle(devices[0], plate));
  ASSERT_TRUE(r);
  nlohmann::json reply = nlohmann::json::parse(r->body, nullptr, false);
  ASSERT_TRUE(reply.is_object()) << r->body;
  EXPECT_EQ(reply.value("code", ""), "OK") << r->body;
  auto stored = Product(ParseInt(reply.value("productid", "")).value_or(0));
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->plate, plate);
}

}  // namespace
}  // namespace zserver::testing
