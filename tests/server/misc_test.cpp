// Maintenance file, server clock, prices, statistics, SMS to all cars, the
// second dataset and malformed or oversized requests.
#include <regex>

#include "server_fixture.h"

namespace zserver::testing {
namespace {

class MiscTest : public ServerFixture {};

TEST_F(MiscTest, MaintenanceFileFollowsTheSetting) {
  // The file is served with status 200 while maintenance is off too, so its text, not its status,
  // tells the two states apart.
  HttpResult off = Get("maint.txt");
  EXPECT_EQ(off.status, 200);
  EXPECT_EQ(off.body.find("maintenance"), std::string::npos);
  // The setting is written straight to the store while the server runs; the next request must
  // already show it, without a restart.
  WithStore([](Store& store) { ASSERT_TRUE(store.SetSetting("maintenance", "on").ok()); });
  EXPECT_NE(Get("maint.txt").body.find("maintenance"), std::string::npos);
}

TEST_F(MiscTest, GetTimeAnswersLocalTimeText) {
  HttpResult r = Post("datetime.php", {{"command", "gettime"}});
  ASSERT_EQ(r.code(), "OK");
  // regex_match needs the whole text to fit, as in "2028-02-29 08:05:00": a time zone or fractions
  // of a second at the end would fail.
  EXPECT_TRUE(std::regex_match(r.json["time"].get<std::string>(),
                               std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d)")));
}

TEST_F(MiscTest, SetMovesTheDateAndResetRestoresIt) {
  // Taken from the server before the date is moved, as the value that the second dataset must
  // still show and that reset must bring back.
  std::string today = Post("datetime.php", {{"command", "gettime"}}).json["time"];
  // 2028 is a leap year, so 29 February is accepted here, while the next test expects the same day
  // of 2023 to be refused.
  HttpResult set = Post("datetime.php", {{"command", "set"}, {"day", "29"}, {"month", "2"}, {"year", "2028"}});
  ASSERT_EQ(set.code(), "OK") << set.body;
  // Only the first ten characters, the date, are compared, because the time of day runs on between
  // requests.
  EXPECT_EQ(Post("datetime.php", {{"command", "gettime"}}).json["time"].get<std::string>().substr(0, 10),
            "2028-02-29");
  // The second dataset keeps its own clock.
  EXPECT_EQ(Post("datetime.php", {{"command", "gettime"}}, "/test").json["time"].get<std::string>().substr(0, 10),
            today.substr(0, 10));
  EXPECT_EQ(Post("datetime.php", {{"command", "reset"}}).code(), "OK");
  EXPECT_EQ(Post("datetime.php", {{"command", "gettime"}}).json["time"].get<std::string>().substr(0, 10),
            today.substr(0, 10));
}

// The cases are a day past the end of February, 29 February outside a leap year, day 0, month 13
// and a day that is no number. The first tuple is spelled out because the loop takes its element
// type from it; the bare braces after it convert to that type.
TEST_F(MiscTest, SetRefusesDatesThatDoNotExist) {
  for (auto [d, m, y] : {std::tuple{"31", "2", "2024"}, {"29", "2", "2023"}, {"0", "1", "2024"},
                         {"1", "13", "2024"}, {"x", "1", "2024"}}) {
    HttpResult r = Post("datetime.php", {{"command", "set"}, {"day", d}, {"month", m}, {"year", y}});
    EXPECT_NE(r.code().find("FAIL"), std::string::npos) << d << "." << m << "." << y;
  }
}

// Turns the override off for the whole server. Moving the clock and resetting it are then both
// refused, while reading the time still works.
class LockedClockTest : public ServerFixture {
  void Configure(ServerOptions& options) override { options.allow_clock_override = false; }
};

TEST_F(LockedClockTest, SetAndResetAreRefusedWithoutTheOverride) {
  EXPECT_EQ(Post("datetime.php", {{"command", "set"}, {"day", "1"}, {"month", "1"}, {"year", "2030"}}).code(),
            "FAIL_0009");
  EXPECT_EQ(Post("datetime.php", {{"command", "reset"}}).code(), "FAIL_0009");
  EXPECT_EQ(Post("datetime.php", {{"command", "gettime"}}).code(), "OK");
}

// The server-wide switch is off and the second dataset's own switch is on, so the dataset's value
// has to win over the general one. The dataset list must already hold two entries when Configure
// runs.
class TestDatasetClockTest : public ServerFixture {
  void Configure(ServerOptions& options) override {
    options.allow_clock_override = false;
    options.datasets[1].allow_clock_override = true;
  }
};

TEST_F(TestDatasetClockTest, OnlyTheDatasetAllowedMovesItsClock) {
  // The same form goes to both datasets, so only the dataset can explain the different answers.
  // Day 1 and month 6 must come back as 06-01, which would also show the two being swapped.
  const httplib::Params set = {{"command", "set"}, {"day", "1"}, {"month", "6"}, {"year", "2031"}};
  EXPECT_EQ(Post("datetime.php", set).code(), "FAIL_0009");
  EXPECT_EQ(Post("datetime.php", set, "/test").code(), "OK");
  EXPECT_EQ(Post("datetime.php", {{"command", "gettime"}}, "/test").json["time"].get<std::string>().substr(0, 10),
            "2031-06-01");
}

TEST_F(MiscTest, PricesAreSixteenAndMultipliersTenNumbers) {
  HttpResult r = Get("buyservice.php?command=get");
  ASSERT_EQ(r.code(), "OK") << r.body;
  ASSERT_EQ(r.json["prices"].size(), 16u);
  ASSERT_EQ(r.json["multipliers"].size(), 10u);
  // The type is checked as well as the count: a price sent as the text "12" would fail is_number.
  for (const auto& p : r.json["prices"]) EXPECT_TRUE(p.is_number());
  for (const auto& m : r.json["multipliers"]) EXPECT_TRUE(m.is_number());
  EXPECT_NE(Get("buyservice.php?command=buy").code().find("FAIL"), std::string::npos);
}

TEST_F(MiscTest, StatsCountsTheCarWashesOfALoggedInDevice) {
  SeedFleetAndWash();
  HttpResult r = Post("stats.php", {{"finger", "fleet-device"}, {"command", "stats"}});
  ASSERT_EQ(r.code(), "OK");
  ASSERT_TRUE(r.json["nrcarwashes"].is_number_integer());
  EXPECT_EQ(r.json["nrcarwashes"], 1);  // the administrator company is not counted
  // A device without a session gets a refusal instead of the count.
  EXPECT_EQ(Post("stats.php", {{"finger", "stranger"}, {"command", "stats"}}).code(), "FAIL_0016");
}

TEST_F(MiscTest, SmsToAllCarsOncePerDayToEveryPhone) {
  SeedFleetAndWash();
  int plate = 90001;
  // Four cars with plates 90001 to 90004 but only two different phones: 0521 appears twice and the
  // last car has none. Hence two messages are queued, not four or three.
  for (const char* phone : {"0521", "0522", "0521", ""}) {
    ProductRecord p;
    p.company_id = fleet_id_;
    p.plate = std::to_string(plate++);
    p.phonenr = phone;
    AddProduct(p);
  }
  HttpResult first = Post("admindata.php", {{"finger", "fleet-device"}, {"command", "appsendssms"}});
  ASSERT_EQ(first.code(), "OK") << first.body;
  EXPECT_EQ(first.json["queued"], 2);
  EXPECT_EQ(Outbox().size(), 2u);
  // The second call on the same day is refused with a code of its own, and the wash's device is
  // refused with another. The outbox is counted again at the end to show that neither call queued
  // anything.
  EXPECT_EQ(Post("admindata.php", {{"finger", "fleet-device"}, {"command", "appsendssms"}}).code(),
            "FAIL_0045");
  EXPECT_EQ(Post("admindata.php", {{"finger", "wash-device"}, {"command", "appsendssms"}}).code(),
            "FAIL_0002");
  EXPECT_EQ(Outbox().size(), 2u);
}

TEST_F(MiscTest, TheTestDatasetIsSeparate) {
  SeedFleetAndWash();
  // The seeded name and password are right for the main dataset, so the refusal shows that
  // accounts are not shared. The reply is compared letter for letter, including its spelling.
  HttpResult r = Post("authenticate.php",
                      {{"finger", "d"}, {"username", "washadmin"}, {"password", "password123"}}, "/test");
  EXPECT_EQ(r.body, "ERROR incorrect usename");
  // Sessions are separate too: the device logged in on the main dataset is unknown here.
  EXPECT_EQ(Post("getcompany.php", {{"finger", "wash-device"}}, "/test").code(), "FAIL_0016");
}

TEST_F(MiscTest, OversizedFormsAreRefusedWithACode) {
  SeedFleetAndWash();
  // 70 KiB exceeds what the server takes as a form, so the answer is status 413, still with a code
  // in the body. The 60 KiB texts of the malformed cases below get past this check and are refused
  // with status 200.
  std::string big(70 * 1024, 'a');
  HttpResult r = Post("setproduct.php", {{"finger", "fleet-device"}, {"category", big}});
  EXPECT_EQ(r.status, 413);
  EXPECT_EQ(r.code(), "FAIL_0004");
  EXPECT_EQ(Post("getcompany.php", {{"finger", "fleet-device"}}).code(), "OK");  // server still fine
}

// Malformed or missing fields: a refusal naming the problem, never a crash.
struct MalformedCase {
  // Becomes the last part of the test's name, so it must be unique and made of letters and digits
  // only.
  const char* name;
  const char* endpoint;
  httplib::Params form;
};

class MalformedTest : public ServerFixture, public ::testing::WithParamInterface<MalformedCase> {
 protected:
  void SetUp() override {
    ServerFixture::SetUp();
    SeedFleetAndWash();
  }
};

TEST_P(MalformedTest, IsRefusedAndChangesNothing) {
  // Counted after seeding, so any product that a refused form still saved shows up as a
  // difference.
  const size_t products_before = AllProducts().size();
  HttpResult r = Post(GetParam().endpoint, GetParam().form);
  // These refusals travel with status 200; the failure is told only by the code in the body.
  EXPECT_EQ(r.status, 200) << r.body;
  EXPECT_NE(r.code().find("FAIL"), std::string::npos) << r.body;
  EXPECT_EQ(AllProducts().size(), products_before);
  EXPECT_TRUE(Outbox().empty());
  EXPECT_EQ(Post("getcompany.php", {{"finger", "fleet-device"}}).code(), "OK");  // still serving
}

// Large for a single field yet small enough for the form to be read, so the refusal has to come
// from the check of the field itself.
const std::string kLongText(60 * 1024, '7');

// Each case runs as a test of its own, for example
// Forms/MalformedTest.IsRefusedAndChangesNothing/GiftWithoutCount. The values include a company
// number too large for 64 bits, a fraction where a whole number belongs, and the bytes ff and fe,
// which never occur in UTF-8. A new case needs only a line here, provided that its form is refused
// with status 200 and leaves products and outbox as they were.
INSTANTIATE_TEST_SUITE_P(
    Forms, MalformedTest,
    ::testing::Values(
        MalformedCase{"FleetCheckWithoutPlate", "getproducts.php", {{"finger", "fleet-device"}, {"command", "findplatefleet"}}},
        MalformedCase{"StockWithTextCompany", "getproducts.php", {{"finger", "fleet-device"}, {"companyid", "abc"}}},
        MalformedCase{"StockWithHugeCompany", "getproducts.php", {{"finger", "fleet-device"}, {"companyid", "99999999999999999999999"}}},
        MalformedCase{"FindPlateWithSpace", "getproducts.php", {{"finger", "wash-device"}, {"command", "findplate"}, {"licenseplate", "12 34"}}},
        MalformedCase{"FindPlateHuge", "getproducts.php", {{"finger", "wash-device"}, {"command", "findplate"}, {"licenseplate", kLongText}}},
        MalformedCase{"FindPlateNotUtf8", "getproducts.php", {{"finger", "wash-device"}, {"command", "findplate"}, {"licenseplate", "12\xff\xfe"}}},
        MalformedCase{"UnknownProductsCommand", "getproducts.php", {{"finger", "wash-device"}, {"command", "nonsense"}}},
        MalformedCase{"UnknownSetProductCommand", "setproduct.php", {{"finger", "fleet-device"}, {"command", "explode"}, {"companyid", "2"}}},
        MalformedCase{"SaveWithHugeCategory", "setproduct.php", {{"finger", "fleet-device"}, {"companyid", "2"}, {"licenseplate", "1234567"}, {"category", kLongText}}},
        MalformedCase{"SaveWithFractionCode", "setproduct.php", {{"finger", "fleet-device"}, {"companyid", "2"}, {"licenseplate", "1234567"}, {"maxservices", "2.5"}}},
        MalformedCase{"GiftWithoutCount", "setproduct.php", {{"finger", "fleet-device"}, {"companyid", "2"}, {"licenseplate", "1234567"}, {"command", "specialservice"}, {"servicetype", "1"}, {"producttype", "1"}}},
        MalformedCase{"WashWithoutFields", "setservice.php", {{"finger", "wash-device"}}},
        MalformedCase{"WashOfNegativeProduct", "setservice.php", {{"finger", "wash-device"}, {"productid", "-1"}, {"companyid", "2"},
                                         {"serviceprovider", "3"}, {"licenseplate", "1"}, {"inputtype", "auto"}}},
        MalformedCase{"HistoryWithoutCompany", "getservices.php", {{"finger", "fleet-device"}, {"command", "type0"}}},
        MalformedCase{"CustomWithEmptyPlate", "customproduct.php", {{"licenseplate", ""}}},
        MalformedCase{"CustomUnknownCommand", "customproduct.php", {{"licenseplate", "1234567"}, {"command", "drop"}}},
        MalformedCase{"UnknownClockCommand", "datetime.php", {{"command", "tomorrow"}}},
        MalformedCase{"ClockSetWithoutDate", "datetime.php", {{"command", "set"}}},
        MalformedCase{"SmsWithoutCommand", "admindata.php", {{"finger", "fleet-device"}}},
        MalformedCase{"ModifyWithOtherCommand", "modifycompany.php", {{"finger", "fleet-device"}, {"command", "delete"}}},
        MalformedCase{"LoginWithoutDevice", "authenticate.php", {{"username", "washadmin"}, {"password", "password123"}}},
        MalformedCase{"LoginWithHugeDevice", "authenticate.php", {{"finger", kLongText}, {"username", "washadmin"}, {"password", "password123"}}},
        MalformedCase{"AccountWithoutDevice", "createaccount.php", {{"username", "someone"}, {"password", "password123"}}}),
    [](const ::testing::TestParamInfo<MalformedCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zserver::testing
