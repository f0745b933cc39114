/*
 * Starts a real server for each test and gives the test two ways in: HTTP requests through a
 * client, and transactions run directly on the first dataset's store. The seeding and reading
 * helpers all pass through WithStore and copy their result out of the callback. SeedFleetAndWash
 * builds on them and finishes with logins over HTTP, so it needs the server running. A failed
 * ASSERT ends only the function or lambda it stands in, so a helper whose store call fails still
 * returns its initial value, such as id 0 or an empty list.
 */
#include "server_fixture.h"

#include <cctype>

#include "auth/password_hash.h"
#include "endpoints/dataset.h"
#include "util/text.h"

namespace zserver::testing {

// Works byte by byte: "fine_name-1.x" gives "fine_name_1_x", and an empty text gives "empty".
// Different texts can end up equal, as "a-b" and "a.b" do, so callers must add something unique.
std::string ParamName(std::string_view text) {
  std::string name;
  // The cast is needed because isalnum is undefined for negative values, which bytes of non-ASCII
  // text can be where char is signed.
  for (char c : text) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return name.empty() ? std::string("empty") : name;
}

void ServerFixture::SetUp() {
  dir_ = std::filesystem::temp_directory_path() / ("zserver-test-" + RandomHex(8));
  std::filesystem::create_directories(dir_);
  ServerOptions options;
  main_db_ = databases_.Make(dir_, "main.db");
  // Order matters: WithStore works on dataset 0, the one with the empty prefix. The second is
  // reached by passing "/test" as `base` to Post or Get.
  options.datasets = {{"", main_db_}, {"/test", databases_.Make(dir_, "test.db")}};
  options.photos_dir = (dir_ / "photos").string();
  options.allow_clock_override = true;
  options.threads = 4;
  options.hash_cost = HashCost::Minimal();
  options.log_requests = false;
  auto base = SystemTimeSource();
  // The server calls this whenever it needs the time, so a test can move the clock while it runs.
  // Frozen at 1000 with an offset of 60, it answers 1060. The frozen value is loaded once, so the
  // value tested is also the value used.
  options.time = [this, base] {
    const int64_t frozen = frozen_at_.load();
    return (frozen ? frozen : base()) + offset_.load();
  };
  // Runs after the defaults are set and before the server is created, so a test's override wins.
  Configure(options);
  auto server = WashServer::Create(options);
  ASSERT_TRUE(server.ok()) << server.error();
  server_ = std::move(server.value());
  auto port = server_->Start();
  ASSERT_TRUE(port.ok()) << port.error();
  port_ = port.value();
  client_ = std::make_unique<httplib::Client>("127.0.0.1", port_);
  // Reading a photo under the sanitizers, beside a full parallel test run, can take a while.
  client_->set_read_timeout(180, 0);
}

// The order counts: the client goes first, then the server that uses the databases, then the
// databases, then the directory. The null check covers a SetUp that failed before the server
// existed, since TearDown runs even then.
void ServerFixture::TearDown() {
  client_.reset();
  if (server_) server_->Stop();
  server_.reset();
  databases_.DropAll();
  std::error_code ignored;
  std::filesystem::remove_all(dir_, ignored);
}

namespace {
HttpResult ToResult(const httplib::Result& r) {
  HttpResult out;
  // With no response at all the status stays 0 and code() returns an empty string.
  if (!r) return out;
  out.status = r->status;
  out.body = r->body;
  // The last argument turns exceptions off, so a body that isn't JSON gives a discarded value.
  out.json = nlohmann::json::parse(r->body, nullptr, false);
  return out;
}
}  // namespace

HttpResult ServerFixture::Post(const std::string& endpoint, const httplib::Params& form,
                               const std::string& base) {
  return ToResult(client_->Post((base + "/api/vorindel/" + endpoint).c_str(), form));
}

HttpResult ServerFixture::Get(const std::string& endpoint_and_query, const std::string& base) {
  return ToResult(client_->Get((base + "/api/vorindel/" + endpoint_and_query).c_str()));
}

void ServerFixture::WithStore(const std::function<void(Store&)>& work) {
  Status status = server_->dataset(0).repo->Transact([&](Store& store) {
    // A failed ASSERT inside `work` leaves only `work`; Transact is still told true.
    work(store);
    return true;
  });
  ASSERT_TRUE(status.ok()) << status.error();
}

int64_t ServerFixture::AddCompany(CompanyRecord company) {
  int64_t id = 0;
  WithStore([&](Store& store) {
    auto r = store.InsertCompany(company);
    ASSERT_TRUE(r.ok()) << r.error();
    id = r.value();
  });
  return id;
}

int64_t ServerFixture::AddUser(const std::string& username, const std::string& password,
                               std::optional<int64_t> company, const std::string& role) {
  auto hash = HashPassword(password, HashCost::Minimal());
  // EXPECT rather than ASSERT, because ASSERT returns without a value and can't be used in a
  // function that returns an id.
  EXPECT_TRUE(hash.ok());
  int64_t id = 0;
  WithStore([&](Store& store) {
    auto r = store.InsertUser(UserRecord{0, username, hash.value(), company, role});
    ASSERT_TRUE(r.ok()) << r.error();
    id = r.value();
  });
  return id;
}

int64_t ServerFixture::AddProduct(ProductRecord product) {
  int64_t id = 0;
  WithStore([&](Store& store) {
    auto r = store.InsertProduct(product);
    ASSERT_TRUE(r.ok()) << r.error();
    id = r.value();
  });
  return id;
}

std::vector<OutboxMessage> ServerFixture::Outbox() {
  std::vector<OutboxMessage> out;
  WithStore([&](Store& store) {
    auto r = store.ListOutbox(0);
    ASSERT_TRUE(r.ok());
    out = r.value();
  });
  return out;
}

std::vector<ProductRecord> ServerFixture::AllProducts() {
  std::vector<ProductRecord> out;
  WithStore([&](Store& store) {
    auto r = store.ListProducts();
    ASSERT_TRUE(r.ok());
    out = r.value();
  });
  return out;
}

std::optional<ProductRecord> ServerFixture::Product(int64_t id) {
  std::optional<ProductRecord> out;
  WithStore([&](Store& store) {
    auto r = store.FindProduct(id);
    ASSERT_TRUE(r.ok());
    out = r.value();
  });
  return out;
}

void ServerFixture::Login(const std::string& finger, const std::string& username,
                          const std::string& password) {
  HttpResult r = Post("authenticate.php",
                      {{"finger", finger}, {"username", username}, {"password", password}});
  // Both checks are needed: a company still waiting for an administrator also answers "OK", but
  // with "valid" "0".
  ASSERT_EQ(r.code(), "OK") << r.body;
  ASSERT_EQ(r.json["valid"], "1") << r.body;
}

// The companies come first because the product and the users carry their ids, and the logins come
// last because they need the users.
void ServerFixture::SeedFleetAndWash() {
  CompanyRecord fleet;
  fleet.type = "type0";
  fleet.name = "Fleet";
  fleet.displayname = "Fleet Ltd";
  fleet.parameters = "gift";
  fleet_id_ = AddCompany(fleet);
  CompanyRecord wash;
  wash.type = "type1";
  wash.name = "Wash";
  wash.invalidhours = "0";       // no typed-plate limit unless a test sets one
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
  AddUser("fleetadmin", "password123", fleet_id_);
  AddUser("washadmin", "password123", wash_id_);
  Login("fleet-device", "fleetadmin");
  Login("wash-device", "washadmin");
}

}  // namespace zserver::testing
