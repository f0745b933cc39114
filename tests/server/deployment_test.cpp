// A deployment of deploy/zelvora-deploy (see shared_database_fixture.h):
// one of its processes killed during a burst of writes loses nothing that it
// acknowledged, nginx sends the rest to the others, and the process started
// again serves.
#include <signal.h>

#include <atomic>
#include <cstdlib>
#include <map>
#include <set>
#include <thread>

#include "shared_database_fixture.h"
#include "util/text.h"

namespace zserver::testing {
namespace {

constexpr int kSenders = 4;
constexpr int kWrites = 60;  // per sender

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
  httplib::Params Wash(const std::string& device, const ProductRecord& p) {
    return {{"finger", device}, {"productid", std::to_string(p.id)},
            {"companyid", std::to_string(fleet_id_)}, {"companyname", fleet_name_},
            {"servicetype", "2"}, {"producttype", "1"},
            {"serviceprovider", std::to_string(wash_id_)}, {"serviceprovidername", "Wash"},
            {"licenseplate", p.plate}, {"inputtype", "manu"}};
  }
  // `kSenders` devices of `user`, logged in.
  std::vector<std::string> Devices(int64_t user) {
    std::vector<std::string> devices;
    for (int i = 0; i < kSenders; ++i) {
      devices.push_back(Unique("burst-device"));
      AddSession(devices.back(), user);
    }
    return devices;
  }

  // Sender s sends `request(s, w)` for w in 0..kWrites-1, all senders at once
  // through nginx on a connection each, and server 2 is killed after a third
  // of the writes. Returns the replies by sender and write; a request that
  // got no reply has an empty one.
  std::vector<std::vector<HttpResult>> BurstWithKill(
      const std::function<httplib::Params(int, int)>& request) {
    const auto victim = ParseInt(DeploymentFile("server-2.pid"));
    EXPECT_TRUE(victim);
    std::atomic<int> done{0};
    std::vector<std::vector<HttpResult>> replies(kSenders, std::vector<HttpResult>(kWrites));
    std::vector<std::thread> senders;
    for (int s = 0; s < kSenders; ++s) {
      senders.emplace_back([&, s] {
        auto client = ClientOf(0);  // kept alive, as the application keeps it
        for (int w = 0; w < kWrites; ++w) {
          httplib::Params form = request(s, w);
          auto r = client->Post(("/api/vorindel/" + Endpoint(form)).c_str(), form);
          HttpResult& out = replies[static_cast<size_t>(s)][static_cast<size_t>(w)];
          if (r) {
            out.status = r->status;
            out.body = r->body;
            out.json = nlohmann::json::parse(r->body, nullptr, false);
          }
          ++done;
        }
      });
    }
    while (done.load() < kSenders * kWrites / 3) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (victim) EXPECT_EQ(::kill(static_cast<pid_t>(*victim), SIGKILL), 0);
    for (auto& sender : senders) sender.join();
    return replies;
  }
  static std::string Endpoint(const httplib::Params& form) {
    return form.count("productid") != 0 ? "setservice.php" : "setproduct.php";
  }

  // Only what was in flight on the killed process fails: a request per sender
  // and one per connection that nginx kept open to it (two workers).
  static void ExpectFewFailed(const std::vector<std::vector<HttpResult>>& replies) {
    int failed = 0;
    for (const auto& of_sender : replies)
      for (const HttpResult& r : of_sender) failed += r.code() == "OK" ? 0 : 1;
    EXPECT_LE(failed, kSenders * 3);
  }

  // Started again, the process serves.
  void ExpectRevivedServes(const std::string& device) {
    std::string revive = std::string("'") + ZELVORA_DEPLOY_SCRIPT + "' revive --dir '" +
                         std::getenv("ZELVORA_TEST_DEPLOYMENT") + "'";
    ASSERT_EQ(std::system(revive.c_str()), 0);
    auto port = ParseInt(DeploymentFile("server-2.port"));
    ASSERT_TRUE(port);
    httplib::Client direct("127.0.0.1", static_cast<int>(*port));
    direct.set_read_timeout(180, 0);
    const std::string plate = UniquePlate();
    auto r = direct.Post("/api/vorindel/setproduct.php", NewVehicle(device, plate));
    ASSERT_TRUE(r);
    nlohmann::json reply = nlohmann::json::parse(r->body, nullptr, false);
    ASSERT_TRUE(reply.is_object()) << r->body;
    EXPECT_EQ(reply.value("code", ""), "OK") << r->body;
    auto stored = Product(ParseInt(reply.value("productid", "")).value_or(0));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->plate, plate);
  }
};

TEST_F(DeploymentTest, AKilledProcessLosesNoAcknowledgedProduct) {
  const std::vector<std::string> devices = Devices(fleet_user_);
  std::vector<std::vector<std::string>> plates(kSenders);
  for (auto& of_sender : plates)
    for (int w = 0; w < kWrites; ++w) of_sender.push_back(UniquePlate());
  auto replies = BurstWithKill([&](int s, int w) {
    return NewVehicle(devices[static_cast<size_t>(s)], plates[static_cast<size_t>(s)][static_cast<size_t>(w)]);
  });
  for (int s = 0; s < kSenders; ++s) {
    for (int w = 0; w < kWrites; ++w) {
      const HttpResult& r = replies[static_cast<size_t>(s)][static_cast<size_t>(w)];
      if (r.code() != "OK") continue;
      int64_t id = ParseInt(r.json.value("productid", "")).value_or(0);
      auto stored = Product(id);
      ASSERT_TRUE(stored) << "acknowledged product " << id << " is lost";
      EXPECT_EQ(stored->plate, plates[static_cast<size_t>(s)][static_cast<size_t>(w)]);
    }
  }
  ExpectFewFailed(replies);
  ExpectRevivedServes(devices[0]);
}

// Recordings lock their product's row: killed with some of those locks held,
// a process loses no acknowledged wash, and a recording sent again after its
// reply was lost is counted once, however far it got.
TEST_F(DeploymentTest, AKilledProcessLosesNoAcknowledgedWashAndCountsNoneTwice) {
  std::string fleet_device = Unique("burst-fleet");
  AddSession(fleet_device, fleet_user_);
  const std::vector<std::string> devices = Devices(wash_user_);
  std::vector<std::vector<ProductRecord>> vehicles(kSenders);
  for (auto& of_sender : vehicles) {
    for (int w = 0; w < kWrites; ++w) {
      ProductRecord p;
      p.company_id = fleet_id_;
      p.plate = UniquePlate();
      p.maxservices = "1";
      p.period = "4";
      p.id = AddProduct(p);
      of_sender.push_back(p);
    }
  }
  auto form = [&](int s, int w) {
    return Wash(devices[static_cast<size_t>(s)], vehicles[static_cast<size_t>(s)][static_cast<size_t>(w)]);
  };
  auto replies = BurstWithKill(form);
  ExpectFewFailed(replies);

  std::map<int64_t, std::string> acknowledged;  // wash id -> plate
  for (int s = 0; s < kSenders; ++s) {
    for (int w = 0; w < kWrites; ++w) {
      HttpResult& r = replies[static_cast<size_t>(s)][static_cast<size_t>(w)];
      if (r.code() != "OK") {
        // Sent again from the same device, as the application does.
        r = PostTo(0, "setservice.php", form(s, w));
      }
      ASSERT_EQ(r.code(), "OK") << r.body;
      int64_t id = ParseInt(r.json.value("serviceid", "")).value_or(0);
      EXPECT_TRUE(acknowledged.emplace(id, vehicles[static_cast<size_t>(s)][static_cast<size_t>(w)].plate).second)
          << "wash " << id << " acknowledged twice";
    }
  }
  std::vector<ServiceRecord> stored;
  WithStore([&](Store& store) {
    auto r = store.ServicesOfOwner(fleet_id_, kSenders * kWrites * 2);
    ASSERT_TRUE(r.ok()) << r.error();
    stored = r.value();
  });
  std::map<int64_t, std::string> recorded;
  for (const ServiceRecord& v : stored) recorded.emplace(v.id, v.plate);
  // Every vehicle washed once, each wash acknowledged.
  EXPECT_EQ(recorded, acknowledged);
  ExpectRevivedServes(fleet_device);
}

}  // namespace
}  // namespace zserver::testing
