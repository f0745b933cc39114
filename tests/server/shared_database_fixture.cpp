/*
 * Gives tests a set of request targets and a repository on the database behind them. SetUp either
 * connects to a running deployment or starts two servers on the same pair of new databases.
 * Requests go over HTTP to a target chosen by index, while the seeding helpers write straight to
 * the database through `repo_`, and the servers find the rows there. `repo_` is borrowed from the
 * first server or from `deployment_repo_`, so it may be used between SetUp and TearDown and not
 * after.
 */
#include "shared_database_fixture.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <random>
#include <thread>

#include "auth/password_hash.h"
#include "clock/clock.h"
#include "endpoints/dataset.h"
#include "util/text.h"

namespace zserver::testing {
namespace {

// An unset variable and an empty one give the same empty string, so both count as no deployment.
std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::string(value) : std::string();
}


// A request without a reply gives a default HttpResult. Parsing has exceptions turned off, so a
// body that is not JSON gives a discarded value instead of throwing, and `body` still holds the
// text.
HttpResult ToResult(const httplib::Result& r) {
  HttpResult out;
  if (!r) return out;
  out.status = r->status;
  out.body = r->body;
  out.json = nlohmann::json::parse(r->body, nullptr, false);
  return out;
}

}  // namespace

bool SharedDatabaseFixture::OnDeployment() { return !Env("ZELVORA_TEST_DEPLOYMENT").empty(); }

// A file that cannot be opened gives an empty string, which SetUp then reports through its checks.
std::string SharedDatabaseFixture::DeploymentFile(const std::string& name) {
  std::ifstream in(std::filesystem::path(Env("ZELVORA_TEST_DEPLOYMENT")) / name);
  std::stringstream text;
  text << in.rdbuf();
  return Trim(text.str());
}

void SharedDatabaseFixture::SetUp() {
  if (OnDeployment()) {
    auto port = ParseInt(DeploymentFile("port"));
    ASSERT_TRUE(port) << "no deployment in " << Env("ZELVORA_TEST_DEPLOYMENT");
    targets_.push_back({"127.0.0.1", static_cast<int>(*port)});
    auto repo = OpenRepository(DeploymentFile("db"), 4);
    ASSERT_TRUE(repo.ok()) << repo.error();
    deployment_repo_ = std::move(repo.value());
    repo_ = deployment_repo_.get();
    return;
  }
  dir_ = std::filesystem::temp_directory_path() / ("zserver-shared-" + RandomHex(8));
  std::filesystem::create_directories(dir_);
  // Made once, outside the loop: both servers are given the same two databases, which is what
  // makes them share their state.
  const std::string main_db = databases_.Make(dir_, "main.db");
  const std::string test_db = databases_.Make(dir_, "test.db");
  for (int i = 0; i < 2; ++i) {
    ServerOptions options;
    options.datasets = {{"", main_db}, {"/test", test_db}};
    options.photos_dir = (dir_ / "photos").string();
    options.allow_clock_override = true;
    options.threads = 8;
    options.hash_cost = HashCost::Minimal();
    options.log_requests = false;
    auto base = SystemTimeSource();
    // Reads the offset at each call, so AdvanceSeconds takes effect on both running servers at
    // once. It holds `this`, so the servers must be gone before the fixture is. The offset is
    // atomic because server threads read it while the test changes it.
    options.time = [this, base] { return base() + offset_.load(); };
    // Called after the defaults are set and before the server is created, so a derived class can
    // replace any of them.
    Configure(options);
    auto server = WashServer::Create(options);
    ASSERT_TRUE(server.ok()) << server.error();
    auto port = server.value()->Start();
    ASSERT_TRUE(port.ok()) << port.error();
    targets_.push_back({"127.0.0.1", port.value()});
    servers_.push_back(std::move(server.value()));
  }
  // Dataset 0 is the one with the empty prefix, on main.db. Both servers use that database, so
  // rows seeded through the first one's repository are seen by the second.
  repo_ = servers_[0]->dataset(0).repo.get();
}

// The servers and the repository go before the databases are dropped, and the folder goes last.
// Each step also works when SetUp stopped early or ran against a deployment, with no servers or no
// folder.
void SharedDatabaseFixture::TearDown() {
  for (auto& server : servers_) server->Stop();
  servers_.clear();
  deployment_repo_.reset();
  databases_.DropAll();
  if (!dir_.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }
}

// The index wraps around: with two servers, 3 means the second one, and with a single address any
// index means that one. `targets_` must not be empty, as the remainder is taken by its size.
std::unique_ptr<httplib::Client> SharedDatabaseFixture::ClientOf(size_t i) const {
  const auto& [host, port] = targets_[i % targets_.size()];
  auto client = std::make_unique<httplib::Client>(host, port);
  client->set_read_timeout(180, 0);
  client->set_connection_timeout(30, 0);
  return client;
}

HttpResult SharedDatabaseFixture::PostTo(size_t target, const std::string& endpoint,
                                         const httplib::Params& form) {
  return ToResult(ClientOf(target)->Post(("/api/vorindel/" + endpoint).c_str(), form));
}

// The forms are built on the calling thread before any sender starts, so `make` need not be
// thread-safe and the requests leave close together. Each thread writes its own slot of `replies`,
// which is read after the join.
std::vector<HttpResult> SharedDatabaseFixture::PostAtOnce(
    int n, const std::string& endpoint, const std::function<httplib::Params(int)>& make) {
  std::vector<HttpResult> replies(static_cast<size_t>(n));
  std::vector<httplib::Params> forms;
  for (int i = 0; i < n; ++i) forms.push_back(make(i));
  std::vector<std::thread> senders;
  for (int i = 0; i < n; ++i) {
    senders.emplace_back([&, i] {
      auto client = ClientOf(static_cast<size_t>(i));
      replies[static_cast<size_t>(i)] =
          ToResult(client->Post(("/api/vorindel/" + endpoint).c_str(), forms[static_cast<size_t>(i)]));
    });
  }
  for (auto& sender : senders) sender.join();
  return replies;
}

// Runs `work` in one transaction. An ASSERT that fails inside `work` ends just that function: the
// transaction still returns true, and the failure shows in the test's result.
void SharedDatabaseFixture::WithStore(const std::function<void(Store&)>& work) {
  Status status = repo_->Transact([&](Store& store) {
    work(store);
    return true;
  });
  ASSERT_TRUE(status.ok()) << status.error();
}

int64_t SharedDatabaseFixture::AddCompany(CompanyRecord company) {
  int64_t id = 0;
  // ASSERT needs a function that returns void, which the lambda is and AddCompany is not. After a
  // failure the id stays 0.
  WithStore([&](Store& store) {
    auto r = store.InsertCompany(company);
    ASSERT_TRUE(r.ok()) << r.error();
    id = r.value();
  });
  return id;
}

int64_t SharedDatabaseFixture::AddUser(std::optional<int64_t> company, const std::string& role,
                                       std::string* username) {
  auto hash = HashPassword("password123", HashCost::Minimal());
  EXPECT_TRUE(hash.ok());
  int64_t id = 0;
  const std::string name = Unique("user");
  if (username) *username = name;
  WithStore([&](Store& store) {
    auto r = store.InsertUser(UserRecord{0, name, hash.value(), company, role});
    ASSERT_TRUE(r.ok()) << r.error();
    id = r.value();
  });
  return id;
}

int64_t SharedDatabaseFixture::AddProduct(ProductRecord product) {
  int64_t id = 0;
  WithStore([&](Store& store) {
    auto r = store.InsertProduct(product);
    ASSERT_TRUE(r.ok()) << r.error();
    id = r.value();
  });
  return id;
}

void SharedDatabaseFixture::AddSession(const std::string& finger, int64_t user) {
  // The system's time without the test's offset: after AdvanceSeconds(600) the servers take a
  // session added here to be ten minutes old.
  int64_t now = SystemTimeSource()();
  WithStore([&](Store& store) {
    ASSERT_TRUE(store.PutSession(SessionRecord{finger, user, now, now}).ok());
  });
}

std::optional<ProductRecord> SharedDatabaseFixture::Product(int64_t id) {
  std::optional<ProductRecord> out;
  WithStore([&](Store& store) {
    auto r = store.FindProduct(id);
    ASSERT_TRUE(r.ok());
    out = r.value();
  });
  return out;
}

// Seven or eight digits without a leading zero. The generator is shared by all calls and has no
// lock, so plates have to be drawn on one thread.
std::string SharedDatabaseFixture::UniquePlate() {
  static std::mt19937_64 random(std::random_device{}());
  std::uniform_int_distribution<int64_t> digits(1000000, 99999999);
  return std::to_string(digits(random));
}

std::string SharedDatabaseFixture::Unique(const std::string& prefix) {
  return prefix + "-" + RandomHex(6);
}

// The companies come first because the product and the users need their ids. The default product
// allows 3 washes in period "4". No session is opened, so a test adds the ones its devices need.
void SharedDatabaseFixture::SeedFleetAndWash() {
  CompanyRecord fleet;
  fleet.type = "type0";
  fleet_name_ = Unique("Fleet");
  fleet.name = fleet_name_;
  fleet.displayname = fleet_name_;
  fleet.parameters = "gift";
  fleet_id_ = AddCompany(fleet);
  CompanyRecord wash;
  wash.type = "type1";
  wash.name = Unique("Wash");
  wash.invalidhours = "0";
  wash.invalidphotohours = "0";
  wash_id_ = AddCompany(wash);
  ProductRecord def;
  def.company_id = fleet_id_;
  def.plate = kDefaultPlate;
  def.servicetype = "2";
  def.producttype = "1";
  def.period = "4";
  def.maxservices = "3";
  AddProduct(def);
  fleet_user_ = AddUser(fleet_id_);
  wash_user_ = AddUser(wash_id_);
}

}  // namespace zserver::testing
