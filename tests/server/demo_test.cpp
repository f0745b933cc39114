// The demo: seed-demo fills a database that serve then answers on every
// endpoint, with the accounts of the shipped demo accounts file.
#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "admin/demo_data.h"
#include "cli/serve_command.h"
#include "http/wash_server.h"
#include "test_database.h"
#include "util/text.h"

namespace zserver::testing {
namespace {

struct Account {
  std::string password, company, role;
};

std::map<std::string, Account> DemoAccounts() {
  std::ifstream in(ZELVORA_DEMO_ACCOUNTS);
  std::stringstream text;
  text << in.rdbuf();
  nlohmann::json parsed = nlohmann::json::parse(text.str(), nullptr, false);
  std::map<std::string, Account> accounts;
  if (parsed.is_discarded() || !parsed.contains("accounts")) return accounts;
  for (const auto& a : parsed["accounts"])
    accounts[a.value("username", "")] = {a.value("password", ""), a.value("company", ""), a.value("role", "")};
  return accounts;
}

class DemoTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new std::filesystem::path(std::filesystem::temp_directory_path() / ("zserver-demo-" + RandomHex(8)));
    std::filesystem::create_directories(*dir_);
    databases_ = new TestDatabases();
    names_ = new std::map<std::string, std::string>();
    for (const char* name : {"wash.db", "test.db"}) {
      const std::string db = Db(name);
      ASSERT_EQ(SeedDemoCommand({"--db", db, "--accounts", ZELVORA_DEMO_ACCOUNTS}), 0);
    }
  }
  static void TearDownTestSuite() {
    std::error_code ignored;
    std::filesystem::remove_all(*dir_, ignored);
    delete dir_;
    delete databases_;
    delete names_;
  }

  void SetUp() override {
    accounts_ = DemoAccounts();
    ASSERT_FALSE(accounts_.empty());
    ServerOptions options;
    options.datasets = {{"", Db("wash.db")}, {"/test", Db("test.db")}};
    options.threads = 2;
    options.log_requests = false;
    auto server = WashServer::Create(options);
    ASSERT_TRUE(server.ok()) << server.error();
    server_ = std::move(server.value());
    auto port = server_->Start();
    ASSERT_TRUE(port.ok()) << port.error();
    client_ = std::make_unique<httplib::Client>("127.0.0.1", port.value());
    client_->set_read_timeout(30, 0);
  }
  void TearDown() override {
    client_.reset();
    if (server_) server_->Stop();
  }

  nlohmann::json Post(const std::string& endpoint, const httplib::Params& form, const std::string& base = "") {
    auto r = client_->Post((base + "/api/vorindel/" + endpoint).c_str(), form);
    if (!r) return nlohmann::json();
    last_body_ = r->body;
    return nlohmann::json::parse(r->body, nullptr, false);
  }
  // Logs in the first demo account of `company` with `role` from `finger`.
  std::string LoginAs(const std::string& company, const std::string& role, const std::string& finger,
                      const std::string& base = "") {
    for (const auto& [name, account] : accounts_) {
      if (account.company != company || account.role != role) continue;
      nlohmann::json r = Post("authenticate.php", {{"finger", finger}, {"username", name}, {"password", account.password}}, base);
      EXPECT_EQ(r.value("code", ""), "OK") << name << ": " << last_body_;
      EXPECT_EQ(r.value("valid", ""), "1") << name;
      return name;
    }
    ADD_FAILURE() << "the demo accounts file has no " << role << " of " << company;
    return "";
  }
  nlohmann::json OwnRecord(const std::string& finger, const std::string& list = "admin") {
    nlohmann::json r = Post("getcompany.php", {{"finger", finger}});
    if (!r.contains(list) || r[list].empty()) return nlohmann::json::object();
    return r[list][0];
  }

  // The database named `name` of the suite, made on first use.
  static std::string Db(const std::string& name) {
    auto it = names_->find(name);
    if (it == names_->end()) it = names_->emplace(name, databases_->Make(*dir_, name)).first;
    return it->second;
  }
  static std::filesystem::path* dir_;
  static TestDatabases* databases_;
  static std::map<std::string, std::string>* names_;
  std::map<std::string, Account> accounts_;
  std::unique_ptr<WashServer> server_;
  std::unique_ptr<httplib::Client> client_;
  std::string last_body_;
};

std::filesystem::path* DemoTest::dir_ = nullptr;
TestDatabases* DemoTest::databases_ = nullptr;
std::map<std::string, std::string>* DemoTest::names_ = nullptr;

TEST_F(DemoTest, SeedingTheDemoAgainChangesNothing) {
  ::testing::internal::CaptureStdout();
  EXPECT_EQ(SeedDemoCommand({"--db", Db("wash.db"), "--accounts", ZELVORA_DEMO_ACCOUNTS}), 0);
  EXPECT_NE(::testing::internal::GetCapturedStdout().find("nothing changed"), std::string::npos);
}

TEST_F(DemoTest, OtherDataOrABadAccountsFileIsRefused) {
  const std::string other = Db("other.db");
  ASSERT_EQ(AdminCommand({"--db", other, "company-add", "--type", "type1", "--name", "Real"}), 0);
  EXPECT_EQ(SeedDemoCommand({"--db", other, "--accounts", ZELVORA_DEMO_ACCOUNTS}), 1);
  const std::string bad = (*dir_ / "bad.json").string();
  std::ofstream(bad) << R"({"accounts": [{"username": "x", "password": "short", "company": "fleet"}]})";
  EXPECT_EQ(SeedDemoCommand({"--db", Db("new.db"), "--accounts", bad}), 1);
  EXPECT_EQ(SeedDemoCommand({"--db", Db("new.db")}), 1);
}

TEST_F(DemoTest, TheStationLooksUpAndWashesADemoVehicle) {
  LoginAs("station", "administrator", "station-tablet");
  const nlohmann::json record = OwnRecord("station-tablet");
  EXPECT_EQ(record.value("companytype", ""), "type1");
  EXPECT_GT(record.value("washes_lastmonth", 0) + record.value("washes_thismonth", 0), 0);

  const std::string fresh = DemoFleetPlate(4);  // never washed
  nlohmann::json found = Post("getproducts.php", {{"finger", "station-tablet"}, {"command", "findplate"}, {"licenseplate", fresh}});
  ASSERT_EQ(found.value("code", ""), "OK") << last_body_;
  const auto& product = found["products"][0];
  EXPECT_EQ(product["currentservices"], "0");
  EXPECT_EQ(product["lastdate"], "");
  nlohmann::json washed = Post("setservice.php", {{"finger", "station-tablet"},
                                                  {"productid", product["productid"]},
                                                  {"companyid", product["companyid"]},
                                                  {"companyname", product["name"]},
                                                  {"servicetype", "2"},
                                                  {"producttype", "1"},
                                                  {"serviceprovider", record.value("companyid", "")},
                                                  {"serviceprovidername", record.value("name", "")},
                                                  {"licenseplate", fresh},
                                                  {"inputtype", "manu"}});
  EXPECT_EQ(washed.value("code", ""), "OK") << last_body_;
  EXPECT_EQ(washed.value("currentservices", 0), 1);
  // Vehicles 1 and 2 have used up their month; most others may be washed at
  // once: not washed today, washes left.
  for (int i : {1, 2}) {
    nlohmann::json r = Post("getproducts.php", {{"finger", "station-tablet"}, {"command", "findplate"}, {"licenseplate", DemoFleetPlate(i)}});
    EXPECT_EQ(r["products"][0]["currentservices"], r["default"]["maxservices"]) << DemoFleetPlate(i);
  }
  int eligible = 0;
  for (int i = 5; i <= 36; ++i) {
    const std::string plate = DemoFleetPlate(i);
    nlohmann::json r = Post("getproducts.php", {{"finger", "station-tablet"}, {"command", "findplate"}, {"licenseplate", plate}});
    ASSERT_EQ(r.value("code", ""), "OK") << plate;
    const auto& p = r["products"][0];
    const int used = std::stoi(p["currentservices"].get<std::string>());
    const std::string own = p["maxservices"];
    const int allowed = std::stoi(own == "0" ? r["default"]["maxservices"].get<std::string>() : own);
    eligible += used < allowed && p["lastdate"].get<std::string>().substr(0, 10) !=
                                      washed.value("date", "").substr(0, 10);
  }
  EXPECT_GE(eligible, 25);
}

TEST_F(DemoTest, TheFleetSeesEveryAnswerOfThePlateCheck) {
  LoginAs("fleet", "administrator", "fleet-phone");
  const std::string fleet = OwnRecord("fleet-phone").value("companyid", "");
  ASSERT_FALSE(fleet.empty());
  auto check = [&](const char* plate) {
    return Post("getproducts.php", {{"finger", "fleet-phone"}, {"companyid", fleet}, {"command", "findplatefleet"}, {"licenseplate", plate}});
  };
  EXPECT_EQ(check(DemoFleetPlate(2).c_str()).value("code", ""), "OK");
  nlohmann::json unknown = check("9999999");
  EXPECT_EQ(unknown.value("code", ""), "FAIL_0021");
  EXPECT_FALSE(unknown.contains("extracode"));
  nlohmann::json personal = check("7001001");
  EXPECT_EQ(personal.value("extracode", ""), "EXISTING");
  EXPECT_EQ(personal["ownerid"], 1);
  nlohmann::json gift_only = check("8002001");
  EXPECT_EQ(gift_only.value("extracode", ""), "EXISTING");
  EXPECT_NE(gift_only.value("gifts", "").find(";" + fleet + ";3;"), std::string::npos) << gift_only;
  nlohmann::json taxi = check("2000001");
  EXPECT_EQ(taxi.value("code", ""), "FAIL_0020");
  EXPECT_NE(taxi.value("backup", "").find(";" + fleet + ";2;"), std::string::npos) << taxi;

  nlohmann::json stock = Post("getproducts.php", {{"finger", "fleet-phone"}, {"companyid", fleet}});
  EXPECT_EQ(stock["products"].size(), 37u);  // 36 vehicles and the default product
  nlohmann::json history = Post("getservices.php", {{"finger", "fleet-phone"}, {"command", "type0"}, {"companyid", fleet}});
  EXPECT_GT(history["services"].size(), 50u);
  nlohmann::json sms = Post("admindata.php", {{"finger", "fleet-phone"}, {"command", "appsendssms"}});
  EXPECT_EQ(sms.value("queued", 0), 36);
}

TEST_F(DemoTest, TheReadOnlyFleetLoginIsInProfileOne) {
  LoginAs("fleet", "profile1", "viewer-phone");
  EXPECT_EQ(OwnRecord("viewer-phone", "profile1").value("companytype", ""), "type0");
}

TEST_F(DemoTest, PersonalCustomersGetTheirCodesWhereTheirContactIs) {
  auto use = [&](const char* plate) {
    Post("customproduct.php", {{"licenseplate", plate}, {"servicetype", "1"}, {"service1", "1"}});
    return last_body_;
  };
  EXPECT_NE(use("7001001").find("Code requested phone"), std::string::npos);
  EXPECT_NE(use("7001002").find("Code requested email"), std::string::npos);
  EXPECT_NE(use("7001004").find("FAIL"), std::string::npos);
  nlohmann::json found = Post("getproducts.php", {{"finger", "customer-phone"}, {"command", "findplate"}, {"licenseplate", "70010031"}});
  EXPECT_EQ(found["products"][0]["service1"], "5");
}

TEST_F(DemoTest, TheOtherEndpointsAnswer) {
  LoginAs("admin", "administrator", "admin-phone");
  EXPECT_EQ(OwnRecord("admin-phone").value("companyid", ""), "1");
  EXPECT_EQ(Post("stats.php", {{"finger", "admin-phone"}, {"command", "stats"}}).value("nrcarwashes", 0), 2);
  EXPECT_EQ(Post("datetime.php", {{"command", "gettime"}}).value("code", ""), "OK");
  auto prices = client_->Get("/api/vorindel/buyservice.php?command=get");
  ASSERT_TRUE(prices);
  EXPECT_EQ(nlohmann::json::parse(prices->body, nullptr, false)["prices"].size(), 16u);
  auto maint = client_->Get("/api/vorindel/maint.txt");
  ASSERT_TRUE(maint);
  EXPECT_EQ(maint->body.find("maintenance"), std::string::npos);
  // The test dataset holds its own copy of the demo.
  LoginAs("station", "administrator", "test-tablet", "/test");
  EXPECT_EQ(Post("getcompany.php", {{"finger", "station-tablet"}}, "/test").value("code", ""), "FAIL_0016");
}

}  // namespace
}  // namespace zserver::testing
