// Login, logout, sessions, login limits and the company record.
#include "server_fixture.h"

namespace zserver::testing {
namespace {

// Drives the login and company requests over HTTP and checks replies, session lifetimes and login
// limits. Every test starts from a seeded fleet and car wash, whose devices "fleet-device" and
// "wash-device" already have sessions. Login() tries to open a session for a device, and Company()
// then serves as the probe: "OK" means the session is alive, FAIL_0016 that there is none. Time
// passes by AdvanceSeconds() rather than by waiting, so the order of advances and requests decides
// each result.
class AuthTest : public ServerFixture {
 protected:
  void SetUp() override {
    // GoogleTest calls only the most derived SetUp, so the base one must be called here, before
    // the seeding that builds on it.
    ServerFixture::SetUp();
    SeedFleetAndWash();
  }
  HttpResult Login(const std::string& finger, const std::string& user, const std::string& password) {
    return Post("authenticate.php", {{"finger", finger}, {"username", user}, {"password", password}});
  }
  HttpResult Company(const std::string& finger) { return Post("getcompany.php", {{"finger", finger}}); }
};

TEST_F(AuthTest, LoginAnswersValidityAndHourLimitsAsTexts) {
  HttpResult r = Login("dev-1", "washadmin", "password123");
  EXPECT_EQ(r.code(), "OK");
  // The value must be the text "1"; a JSON number 1 would not compare equal.
  EXPECT_EQ(r.json["valid"], "1");
  EXPECT_EQ(r.json["invalidhours"], "0");
  EXPECT_EQ(r.json["invalidphotohours"], "0");
}

TEST_F(AuthTest, WrongCredentialsAnswerThePlainTexts) {
  HttpResult wrong = Login("dev-1", "washadmin", "nope-nope");
  EXPECT_EQ(wrong.body, "ERROR incorrect password");
  HttpResult unknown = Login("dev-1", "nobody", "password123");
  // The whole body is compared as it stands, spelling included, so a change of a single letter in
  // the reply fails here.
  EXPECT_EQ(unknown.body, "ERROR incorrect usename");
  EXPECT_EQ(Company("dev-1").code(), "FAIL_0016");
}

TEST_F(AuthTest, UserNameIsMatchedInLowerCase) {
  // Surrounding spaces are dropped as well as the capitals.
  EXPECT_EQ(Login("dev-1", "  WashAdmin ", "password123").code(), "OK");
}

TEST_F(AuthTest, LogoutClosesTheDeviceSessionOnly) {
  EXPECT_EQ(Company("wash-device").code(), "OK");
  // Logging out is a login request with the user name "logout" and no password; the finger picks
  // the session to close.
  EXPECT_EQ(Login("wash-device", "logout", "").code(), "OK");
  EXPECT_EQ(Company("wash-device").code(), "FAIL_0016");
  EXPECT_EQ(Company("fleet-device").code(), "OK");
}

TEST_F(AuthTest, SessionLapsesAfterThirtyIdleMinutes) {
  AdvanceSeconds(29 * 60);
  EXPECT_EQ(Company("wash-device").code(), "OK");  // this request renews the idle time
  AdvanceSeconds(29 * 60);
  // This is 58 minutes after the start but only 29 after the last request, so it passes only if
  // the first request renewed the session.
  EXPECT_EQ(Company("wash-device").code(), "OK");
  AdvanceSeconds(31 * 60);
  EXPECT_EQ(Company("wash-device").code(), "FAIL_0016");
}

// last_seen is written at most once a minute: the idle time may count from up
// to a minute before the last request, never from later.
TEST_F(AuthTest, SessionUsedEveryHalfMinuteStaysAliveAndLapsesThirtyIdleMinutesAfter) {
  for (int i = 0; i < 80; ++i) {  // 40 minutes, two requests a minute
    AdvanceSeconds(30);
    ASSERT_EQ(Company("wash-device").code(), "OK") << i;
  }
  // The recorded time may lag the last request by up to a minute, so a 29 minute pause still stays
  // within the thirty.
  AdvanceSeconds(29 * 60);
  EXPECT_EQ(Company("wash-device").code(), "OK");
  AdvanceSeconds(30);  // not recorded: 30 s after the last recorded request
  EXPECT_EQ(Company("wash-device").code(), "OK");
  // The idle time is now 30 min 30 s from the last recorded request, though exactly 30 min from
  // the last one made. Lapsing here shows that the unrecorded request did not extend the session.
  AdvanceSeconds(30 * 60);
  EXPECT_EQ(Company("wash-device").code(), "FAIL_0016");
}

TEST_F(AuthTest, ALookupRenewsTheIdleTimeToo) {
  // "findplate" reads; renewing the session is its only write.
  auto find = [&] {
    return Post("getproducts.php",
                {{"finger", "wash-device"}, {"command", "findplate"}, {"licenseplate", "9999999"}});
  };
  AdvanceSeconds(20 * 60);
  // A dead session would answer FAIL_0016, so FAIL_0021 proves the request got past the session
  // check.
  ASSERT_EQ(find().code(), "FAIL_0021");  // no such plate, but the session is alive
  AdvanceSeconds(20 * 60);
  // Forty minutes have passed since the start; without a renewal by the lookup the session would
  // be gone.
  EXPECT_EQ(Company("wash-device").code(), "OK");
  AdvanceSeconds(31 * 60);
  EXPECT_EQ(Company("wash-device").code(), "FAIL_0016");
}

TEST_F(AuthTest, SessionLapsesTwelveHoursAfterLoginWhateverTheActivity) {
  // Steps of 29 minutes keep the idle limit out of play. Twenty-four of them make 696 minutes,
  // still under the 720 of twelve hours; one more makes 725.
  for (int i = 0; i < 24; ++i) {
    AdvanceSeconds(29 * 60);
    ASSERT_EQ(Company("wash-device").code(), "OK") << i;
  }
  AdvanceSeconds(29 * 60);  // 12 h 6 min after the login
  EXPECT_EQ(Company("wash-device").code(), "FAIL_0016");
}

TEST_F(AuthTest, ANewLoginReplacesTheDeviceSession) {
  EXPECT_EQ(Login("shared-device", "washadmin", "password123").code(), "OK");
  EXPECT_EQ(Login("shared-device", "fleetadmin", "password123").code(), "OK");
  HttpResult r = Company("shared-device");
  // Exactly one record, and it is the fleet's: the second login has taken the place of the first
  // instead of adding to it.
  ASSERT_EQ(r.json["admin"].size(), 1u);
  EXPECT_EQ(r.json["admin"][0]["companyid"], std::to_string(fleet_id_));
}

TEST_F(AuthTest, ElevenFailuresOfOneUserBlockItForFifteenMinutes) {
  // Each failure comes from another device, so only the user's count grows. All eleven still get
  // the ordinary reply; the block shows on the twelfth attempt, even with the right password.
  for (int i = 0; i < 11; ++i)
    ASSERT_EQ(Login("dev-" + std::to_string(i), "washadmin", "wrong-pass").body,
              "ERROR incorrect password");
  HttpResult blocked = Login("dev-x", "washadmin", "password123");
  EXPECT_EQ(blocked.code(), "FAIL_0003") << blocked.body;
  AdvanceSeconds(16 * 60);
  EXPECT_EQ(Login("dev-x", "washadmin", "password123").code(), "OK");
}

TEST_F(AuthTest, ElevenFailuresOfOneDeviceBlockThatDevice) {
  // Here the user name changes each time and the device stays, so only the device's count grows.
  // The same user can still log in from another device.
  for (int i = 0; i < 11; ++i)
    ASSERT_EQ(Login("guessing-device", "user" + std::to_string(i), "x").body, "ERROR incorrect usename");
  EXPECT_EQ(Login("guessing-device", "washadmin", "password123").code(), "FAIL_0003");
  EXPECT_EQ(Login("other-device", "washadmin", "password123").code(), "OK");
}

TEST_F(AuthTest, AnInvalidCompanyGetsValidZeroAndNoSession) {
  WithStore([&](Store& store) {
    auto c = store.FindCompany(wash_id_);
    // Works on a copy of the full record, so the update changes `valid` and hands back the other
    // fields as they were read.
    CompanyRecord company = *c.value();
    company.valid = "0";
    ASSERT_TRUE(store.UpdateCompany(company).ok());
  });
  HttpResult r = Login("dev-2", "washadmin", "password123");
  EXPECT_EQ(r.json["valid"], "0");
  // The password was right, yet the login opened no session.
  EXPECT_EQ(Company("dev-2").code(), "FAIL_0016");
}

// Pairs a user's role with the key of the company reply under which that user finds the record.
struct RoleCase {
  const char* role;
  const char* list;
};

// AuthTest brings the server and its helpers, the second base brings GetParam().
class CompanyListTest : public AuthTest, public ::testing::WithParamInterface<RoleCase> {};

TEST_P(CompanyListTest, TheRoleDecidesTheListOfTheRecord) {
  AddUser("someone", "password123", fleet_id_, GetParam().role);
  ASSERT_EQ(Login("dev-r", "someone", "password123").code(), "OK");
  HttpResult r = Company("dev-r");
  for (const char* key : {"admin", "profile0", "profile1", "profile2", "profile3", "profile4"}) {
    ASSERT_TRUE(r.json[key].is_array()) << key;
    // For "administrator" the "admin" list must hold one record and the five profile lists none.
    // Every key has to be present as an array, even when empty.
    EXPECT_EQ(r.json[key].size(), std::string(key) == GetParam().list ? 1u : 0u) << key;
  }
}

INSTANTIATE_TEST_SUITE_P(Roles, CompanyListTest,
                         ::testing::Values(RoleCase{"administrator", "admin"},
                                           RoleCase{"profile0", "profile0"},
                                           RoleCase{"profile1", "profile1"},
                                           RoleCase{"profile4", "profile4"}),
                         [](const ::testing::TestParamInfo<RoleCase>& info) { return ParamName(info.param.role); });

TEST_F(AuthTest, CarWashRecordCarriesWashCountsAndIncomeAsNumbers) {
  HttpResult r = Company("wash-device");
  ASSERT_EQ(r.json["admin"].size(), 1u);
  const auto& record = r.json["admin"][0];
  for (const char* key : {"companyid", "name", "displayname", "companytype", "parameters",
                          "periodlimitator", "alphanum", "restriction", "canseestats"})
    EXPECT_TRUE(record[key].is_string()) << key;
  EXPECT_EQ(record["companytype"], "type1");
  // Counts must be whole numbers, while the income figures below may have a fraction.
  for (const char* key : {"washes_today", "washes_yesterday", "washes_thismonth", "washes_lastmonth"})
    EXPECT_TRUE(record[key].is_number_integer()) << key;
  for (const char* key : {"income_today", "income_yesterday", "income_thismonth", "income_lastmonth"})
    EXPECT_TRUE(record[key].is_number()) << key;
}

TEST_F(AuthTest, FleetRecordHasNoStationFigures) {
  HttpResult r = Company("fleet-device");
  const auto& record = r.json["admin"][0];
  EXPECT_EQ(record["companytype"], "type0");
  EXPECT_EQ(record["parameters"], "gift");
  // Asks for presence only, since reading an absent key through the const `record` is not allowed.
  EXPECT_FALSE(record.contains("washes_today"));
}

}  // namespace
}  // namespace zserver::testing
