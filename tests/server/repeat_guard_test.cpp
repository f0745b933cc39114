// The application repeats a request whose reply was lost: a repeat of a
// device's last write with the same form, within the repeat window, gets the
// first reply again and does nothing twice; a later or different request acts.
#include "server_fixture.h"

#include <functional>
#include <regex>

#include "auth/password_hash.h"
#include "endpoints/repeat_guard.h"

namespace zserver::testing {
namespace {

// Sends the same write twice and compares both the replies and what the database holds afterwards.
// For each RepeatCase the fixture prepares a form, takes the state as text, posts, moves the
// frozen clock to just inside the window and posts again; the limits tests then show what does not
// count as a repeat. Preparation comes before the first state, because it may write to the
// database itself. The fixture is declared ahead of its definition because RepeatCase takes it by
// reference, while the fixture in turn is parameterized by RepeatCase.
class RepeatGuardTest;

struct RepeatCase {
  // Becomes part of the test's name, so it must be unique and hold only letters, digits and
  // underscores.
  const char* name;
  const char* endpoint;
  // Prepares what the request needs and gives its form.
  std::function<httplib::Params(RepeatGuardTest&)> prepare;
  // What the request changes, as a text to compare.
  std::function<std::string(RepeatGuardTest&)> state;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// RepeatCase; otherwise failures would print the raw bytes of the struct.
void PrintTo(const RepeatCase& c, std::ostream* os) { *os << c.name; }

// The helpers are public because the lambdas in kCases, which are not members, call them.
class RepeatGuardTest : public ServerFixture, public ::testing::WithParamInterface<RepeatCase> {
 public:
  void SetUp() override {
    ServerFixture::SetUp();
    SeedFleetAndWash();
    // From here time moves only by AdvanceSeconds, so a slow run cannot slip out of the repeat
    // window.
    FreezeClock();
  }
  // Carries no "productid", so it asks for a new vehicle. Two calls with the same arguments give
  // equal forms, which is what makes a repeat.
  httplib::Params SaveForm(const std::string& plate, const std::string& max = "5") {
    return {{"finger", "fleet-device"}, {"companyid", std::to_string(fleet_id_)},
            {"licenseplate", plate},    {"category", "vans"},
            {"phonenumber", "0501112223"}, {"servicetype", "1"},
            {"period", "2"},            {"producttype", "3"},
            {"maxservices", max}};
  }
  int64_t Fleet() const { return fleet_id_; }
  void AddPersonal(const ProductRecord& p) { AddProduct(p); }
  HttpResult PostForm(const std::string& endpoint, const httplib::Params& form) { return Post(endpoint, form); }
  // The 6 digits of the latest message in the outbox.
  std::string LastCode() {
    auto outbox = Outbox();
    if (outbox.empty()) return "";
    std::smatch m;
    // The word boundaries keep six digits inside a longer number, such as the ten of 0501234567,
    // from being taken for the code. Without a match m is empty and the result is "".
    std::regex_search(outbox.back().body, m, std::regex(R"(\b(\d{6})\b)"));
    return m.size() > 1 ? m[1].str() : "";
  }
  // Adds the vehicle without a request to setproduct.php, so the preparation is not itself a write
  // of the device. Its maxservices of 3 differs from the 8 that VehicleEdit sends, which makes the
  // edit visible.
  int64_t Vehicle(const std::string& plate) {
    ProductRecord p;
    p.company_id = fleet_id_;
    p.plate = plate;
    p.maxservices = "3";
    p.phonenr = "0501234567";
    return AddProduct(p);
  }
  // The id is part of the text, so a second product with the same plate and fields would still
  // show.
  std::string Products() {
    std::string text;
    for (const ProductRecord& p : AllProducts())
      text += std::to_string(p.id) + ":" + p.plate + ":" + p.maxservices + ":" + p.phonenr + ":" +
              std::to_string(p.service1) + ";";
    return text;
  }
  // Gives "id:company" with 0 for no company, or "none" without such a user. Creating the account
  // thus turns "none" into, say, "7:0", and creating the company turns that into "7:3".
  std::string User(const std::string& name) {
    std::string text = "none";
    WithStore([&](Store& store) {
      auto user = store.FindUserByName(name);
      // ASSERT needs a function that returns void, so it can stand in this lambda but not in User
      // itself; if it fails, the text stays "none".
      ASSERT_TRUE(user);
      if (user.value()) text = std::to_string(user.value()->id) + ":" +
                               std::to_string(user.value()->company_id.value_or(0));
    });
    return text;
  }
  std::string CompanyOf(int64_t id) {
    std::string text = "none";
    WithStore([&](Store& store) {
      auto company = store.FindCompany(id);
      ASSERT_TRUE(company);
      if (company.value()) text = company.value()->name + ":" + company.value()->type + ":" +
                                  company.value()->phonenumber;
    });
    return text;
  }
  // A registered account without a company, logged in from "new-device".
  void NewAccount() {
    ASSERT_EQ(Post("createaccount.php", {{"finger", "new-device"}, {"username", "new.fleet"},
                                         {"password", "longenough"}}).code(), "OK");
  }
};

const RepeatCase kCases[] = {
    {"VehicleSave", "setproduct.php",
     [](RepeatGuardTest& t) { return t.SaveForm("4000002"); },
     [](RepeatGuardTest& t) { return t.Products(); }},
    {"VehicleEdit", "setproduct.php",
     [](RepeatGuardTest& t) {
       httplib::Params form = t.SaveForm("4000003", "8");
       // With a "productid" the same endpoint edits the vehicle instead of adding one.
       form.emplace("productid", std::to_string(t.Vehicle("4000003")));
       return form;
     },
     [](RepeatGuardTest& t) { return t.Products(); }},
    {"VehicleDelete", "setproduct.php",
     [](RepeatGuardTest& t) {
       t.Vehicle("4000004");
       return httplib::Params{{"finger", "fleet-device"}, {"companyid", std::to_string(t.Fleet())},
                              {"licenseplate", "4000004"}, {"command", "deleteplate"}};
     },
     [](RepeatGuardTest& t) { return t.Products(); }},
    {"CreateAccount", "createaccount.php",
     [](RepeatGuardTest&) {
       return httplib::Params{{"finger", "new-device"}, {"username", "new.fleet"},
                              {"password", "longenough"}};
     },
     [](RepeatGuardTest& t) { return t.User("new.fleet"); }},
    {"CreateCompany", "createcompany.php",
     [](RepeatGuardTest& t) {
       t.NewAccount();
       return httplib::Params{{"finger", "new-device"}};
     },
     [](RepeatGuardTest& t) { return t.User("new.fleet"); }},
    {"ModifyCompany", "modifycompany.php",
     [](RepeatGuardTest& t) {
       return httplib::Params{{"finger", "fleet-device"}, {"command", "update"},
                              {"companyid", std::to_string(t.Fleet())}, {"phonenumber", "0509"},
                              {"companyname", "Renamed"}, {"companytype", "type0"}};
     },
     [](RepeatGuardTest& t) { return t.CompanyOf(t.Fleet()); }},
    {"ServiceUsedWithItsCode", "customproduct.php",
     [](RepeatGuardTest& t) {
       ProductRecord p;
       p.company_id = kAdminCompanyId;
       p.plate = "4000007";
       p.phonenr = "0501234567";
       // Starting at 2 leaves room for a second use to show in Products() after the first.
       p.service1 = 2;
       t.AddPersonal(p);
       httplib::Params form = {{"licenseplate", "4000007"}, {"servicetype", "1"}, {"service1", "1"}};
       // The first request, without a code, has one sent; the code is then read from the outbox
       // and added. The completed form differs from this one, so it is not a repeat of it.
       EXPECT_NE(t.PostForm("customproduct.php", form).body.find("Code requested"), std::string::npos);
       form.emplace("code", t.LastCode());
       return form;
     },
     [](RepeatGuardTest& t) { return t.Products(); }},
};

TEST_P(RepeatGuardTest, ARepeatWithinTheWindowGetsTheFirstReplyAndChangesNothing) {
  const RepeatCase& c = GetParam();
  httplib::Params form = c.prepare(*this);
  std::string before = c.state(*this);
  HttpResult first = Post(c.endpoint, form);
  ASSERT_EQ(first.code(), "OK") << first.body;
  std::string after = c.state(*this);
  // If the first request had changed nothing, the comparison at the end would hold without proving
  // anything.
  ASSERT_NE(after, before);

  // One second short of the window's end, the latest whole second tested as a repeat.
  AdvanceSeconds(kWriteRepeatSeconds - 1);
  HttpResult repeat = Post(c.endpoint, form);
  EXPECT_EQ(repeat.status, first.status);
  EXPECT_EQ(repeat.body, first.body);
  EXPECT_EQ(c.state(*this), after);
}

INSTANTIATE_TEST_SUITE_P(Writes, RepeatGuardTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

using RepeatGuardLimitsTest = RepeatGuardTest;

// These tests share the parameterized fixture but run without a parameter, so they must not call
// GetParam().
TEST_F(RepeatGuardLimitsTest, ASaveAfterTheWindowIsNewAndGetsTheRealVerdict) {
  ASSERT_EQ(Post("setproduct.php", SaveForm("4000002")).code(), "OK");
  AdvanceSeconds(kWriteRepeatSeconds + 1);
  // The plate is already saved by now, and with no kept reply to give, the endpoint says so.
  EXPECT_EQ(Post("setproduct.php", SaveForm("4000002")).code(), "FAIL_0020");
}

TEST_F(RepeatGuardLimitsTest, AnotherFormOrDeviceIsNoRepeat) {
  HttpResult first = Post("setproduct.php", SaveForm("4000002"));
  ASSERT_EQ(first.code(), "OK");
  // Another vehicle: saved.
  HttpResult other = Post("setproduct.php", SaveForm("4000006"));
  ASSERT_EQ(other.code(), "OK") << other.body;
  EXPECT_NE(other.json["productid"], first.json["productid"]);
  // The same plate with another field: judged anew.
  EXPECT_EQ(Post("setproduct.php", SaveForm("4000002", "6")).code(), "FAIL_0020");
  // The same form from another device of the fleet: judged anew.
  Login("fleet-phone-2", "fleetadmin");
  httplib::Params form = SaveForm("4000002");
  // Params is a multimap: emplace alone would leave two "finger" fields in the form.
  form.erase("finger");
  form.emplace("finger", "fleet-phone-2");
  EXPECT_EQ(Post("setproduct.php", form).code(), "FAIL_0020");
}

TEST_F(RepeatGuardLimitsTest, AVehicleSavedDeletedAndSavedAgainIsSavedAgain) {
  HttpResult first = Post("setproduct.php", SaveForm("4000002"));
  ASSERT_EQ(first.code(), "OK") << first.body;
  // The clock stands still, so it is this delete, now the device's last write, that keeps the next
  // save from being a repeat.
  ASSERT_EQ(Post("setproduct.php", {{"finger", "fleet-device"}, {"companyid", std::to_string(fleet_id_)},
                                    {"licenseplate", "4000002"}, {"command", "deleteplate"}})
                .code(),
            "OK");
  HttpResult again = Post("setproduct.php", SaveForm("4000002"));
  ASSERT_EQ(again.code(), "OK") << again.body;
  // Saved, not answered from the first save (whose product is gone).
  EXPECT_TRUE(Product(std::stoll(again.json["productid"].get<std::string>())));
}

TEST_F(RepeatGuardLimitsTest, ACompanyRequestAfterTheWindowIsNew) {
  NewAccount();
  HttpResult first = Post("createcompany.php", {{"finger", "new-device"}});
  ASSERT_EQ(first.code(), "OK");
  AdvanceSeconds(kWriteRepeatSeconds + 1);
  HttpResult later = Post("createcompany.php", {{"finger", "new-device"}});
  EXPECT_EQ(later.code(), "FAIL_0034") << later.body;
  // This follows the refusal at once and must match it, not the OK of the first request.
  HttpResult repeat = Post("createcompany.php", {{"finger", "new-device"}});
  EXPECT_EQ(repeat.body, later.body);
}

TEST_F(RepeatGuardLimitsTest, AnotherServerProcessOnTheSameDatabaseKnowsTheFirstReply) {
  HttpResult first = Post("setproduct.php", SaveForm("4000002"));
  ASSERT_EQ(first.code(), "OK") << first.body;
  ServerOptions options;
  options.datasets = {{"", main_db_}};
  options.threads = 2;
  options.hash_cost = HashCost::Minimal();
  options.log_requests = false;
  // A second server with its own memory shares just the database, so the first reply can reach it
  // by no other way.
  auto other = WashServer::Create(options);
  ASSERT_TRUE(other.ok()) << other.error();
  auto port = other.value()->Start();
  ASSERT_TRUE(port.ok()) << port.error();
  httplib::Client client("127.0.0.1", port.value());
  auto repeat = client.Post("/api/vorindel/setproduct.php", SaveForm("4000002"));
  ASSERT_TRUE(repeat);
  // Had this server acted on the form, the plate already saved would have brought a refusal
  // instead of this body.
  EXPECT_EQ(repeat->body, first.body);
  other.value()->Stop();
}

}  // namespace
}  // namespace zserver::testing
