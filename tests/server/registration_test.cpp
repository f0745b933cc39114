// Registration: account, company, its details and a fleet's default product.
#include "server_fixture.h"

#include "endpoints/repeat_guard.h"

namespace zserver::testing {
namespace {

// Sends the requests of a new customer's registration to the server in their order:
// createaccount.php, createcompany.php, modifycompany.php and, for a fleet, setproduct.php. The
// "finger" field ties them together: the account request opens a session for that device, and the
// later requests act for whoever holds it. The tests check the reply codes and then read the
// outcome back through other endpoints or the store. A test that sends the same write twice and
// wants the endpoint's own verdict first moves the clock past kWriteRepeatSeconds, or it could get
// the kept reply of the first request.
class RegistrationTest : public ServerFixture {
 protected:
  // Gives back the whole reply, so that a caller can compare the code or go on to read fields such
  // as "userid".
  HttpResult CreateAccount(const std::string& finger, const std::string& user, const std::string& pass) {
    return Post("createaccount.php", {{"finger", finger}, {"username", user}, {"password", pass}});
  }
};

TEST_F(RegistrationTest, AFleetRegistersAndLogsIn) {
  ASSERT_EQ(CreateAccount("new-device", "new.fleet", "longenough").code(), "OK");
  // Only the device is named here: the account comes from the session that the createaccount.php
  // reply left behind.
  HttpResult company = Post("createcompany.php", {{"finger", "new-device"}});
  ASSERT_EQ(company.code(), "OK") << company.body;
  // The id travels as a JSON string; any other type stops the test here, before the conversion
  // below.
  ASSERT_TRUE(company.json["companyid"].is_string());
  std::string id = company.json["companyid"];
  HttpResult modified = Post("modifycompany.php", {{"finger", "new-device"}, {"command", "update"},
                                                   {"companyid", id}, {"phonenumber", "0501"},
                                                   {"companyname", "New Fleet"}, {"companytype", "type0"}});
  ASSERT_EQ(modified.code(), "OK") << modified.body;
  // The default product is saved like a vehicle, with the marker <<default>> in place of a licence
  // plate.
  HttpResult def = Post("setproduct.php", {{"finger", "new-device"}, {"companyid", id},
                                           {"licenseplate", "<<default>>"}, {"servicetype", "2"},
                                           {"producttype", "1"}, {"period", "4"}, {"maxservices", "3"},
                                           {"category", ""}});
  ASSERT_EQ(def.code(), "OK") << def.body;
  // Logging in from a second device shows that the account works by its name and password, not
  // just through the registering device's session.
  Login("other-device", "new.fleet", "longenough");
  HttpResult record = Post("getcompany.php", {{"finger", "other-device"}});
  // The count is asserted first because the checks below index the first element.
  ASSERT_EQ(record.json["admin"].size(), 1u);
  EXPECT_EQ(record.json["admin"][0]["companytype"], "type0");
  EXPECT_EQ(record.json["admin"][0]["name"], "New Fleet");
  HttpResult stock = Post("getproducts.php", {{"finger", "other-device"}, {"companyid", id}});
  EXPECT_EQ(stock.json["products"].size(), 1u);  // one default product, not two
}

// One attempt at an account and the reply code it must get. The fields are C strings, so a
// password here ends at its first NUL byte; a password made of NUL bytes needs a test of its own.
struct AccountCase {
  const char* username;
  const char* password;
  const char* code;
};

class AccountValidationTest : public RegistrationTest, public ::testing::WithParamInterface<AccountCase> {};

TEST_P(AccountValidationTest, AnswersTheCode) {
  // Added for every case, though just the case with the username "taken" collides with it.
  AddUser("taken", "password123", std::nullopt);
  EXPECT_EQ(CreateAccount("d", GetParam().username, GetParam().password).code(), GetParam().code);
}

// FAIL_0038 stands for a name in use, FAIL_0033 for a name or password that breaks a rule. Each
// refused case pairs one bad value with an acceptable partner: "ab" and the 33-character name come
// with a good password, and "fine_name-1.x" is refused with "short" but accepted in the last case.
// The eight no-break spaces take 16 bytes in UTF-8 and the eight zero-width spaces 24, so a check
// of length alone would let both through.
INSTANTIATE_TEST_SUITE_P(Names, AccountValidationTest,
                         ::testing::Values(AccountCase{"taken", "password123", "FAIL_0038"},
                                           AccountCase{"ab", "password123", "FAIL_0033"},
                                           AccountCase{"Upper", "password123", "FAIL_0033"},
                                           AccountCase{"with space", "password123", "FAIL_0033"},
                                           AccountCase{"a23456789012345678901234567890123", "password123", "FAIL_0033"},
                                           AccountCase{"fine_name-1.x", "short", "FAIL_0033"},
                                           AccountCase{"blank", "        ", "FAIL_0033"},
                                           AccountCase{"controls", "pass\tword-long", "FAIL_0033"},
                                           AccountCase{"common", "password", "FAIL_0033"},
                                           AccountCase{"common2", "Password1", "FAIL_0033"},
                                           AccountCase{"digits", "12345678", "FAIL_0033"},
                                           AccountCase{"logout", "password123", "FAIL_0033"},
                                           AccountCase{"nbsp", "\u00a0\u00a0\u00a0\u00a0\u00a0\u00a0\u00a0\u00a0", "FAIL_0033"},
                                           AccountCase{"zwsp", "\u200b\u200b\u200b\u200b\u200b\u200b\u200b\u200b", "FAIL_0033"},
                                           AccountCase{"spaced", "  password  ", "FAIL_0033"},
                                           AccountCase{"repeated", "aaaaaaaaaa", "FAIL_0033"},
                                           AccountCase{"fine_name-1.x", "password123", "OK"}),
                         [](const ::testing::TestParamInfo<AccountCase>& info) {
                           // GoogleTest wants unique names made of letters, digits and
                           // underscores. The index keeps two cases apart even if their usernames
                           // come out alike, as with "fine_name-1.x" at indexes 5 and 16.
                           return std::to_string(info.index) + "_" + ParamName(info.param.username) + "_" +
                                  ParamName(info.param.code);
                         });

TEST_F(RegistrationTest, EightNulBytesAreNoPassword) {
  // The length is given explicitly; built from a literal, the string would end at the first NUL
  // and test an empty password instead.
  EXPECT_EQ(CreateAccount("d", "nul.user", std::string(8, '\0')).code(), "FAIL_0033");
}

// A car wash reads the contacts of the plates it looks up and records washes
// on every fleet's products: a new one waits for an administrator.
TEST_F(RegistrationTest, ANewCarWashIsNotValidUntilAnAdministratorSaysSo) {
  SeedFleetAndWash();
  ProductRecord vehicle;
  vehicle.company_id = fleet_id_;
  vehicle.plate = "4444444";
  vehicle.phonenr = "0501234567";
  // The plate exists in a fleet, so the refusal of the lookup further down cannot come from a
  // missing vehicle.
  AddProduct(vehicle);
  ASSERT_EQ(CreateAccount("new-device", "new.wash", "longenough").code(), "OK");
  HttpResult company = Post("createcompany.php", {{"finger", "new-device"}});
  ASSERT_EQ(company.code(), "OK") << company.body;
  std::string id = company.json["companyid"];
  HttpResult modified = Post("modifycompany.php", {{"finger", "new-device"}, {"command", "update"},
                                                   {"companyid", id}, {"phonenumber", "0501"},
                                                   {"companyname", "New Wash"}, {"companytype", "type1"}});
  ASSERT_EQ(modified.code(), "OK") << modified.body;
  // What the application's login after the registration sees: "valid" "0".
  HttpResult login = Post("authenticate.php", {{"finger", "new-device"}, {"username", "new.wash"},
                                               {"password", "longenough"}});
  // The password is right, so the code is OK; that the company still waits shows only in "valid".
  EXPECT_EQ(login.code(), "OK") << login.body;
  EXPECT_EQ(login.json["valid"], "0");
  HttpResult lookup = Post("getproducts.php", {{"finger", "new-device"}, {"command", "findplate"},
                                               {"licenseplate", "4444444"}});
  EXPECT_EQ(lookup.code(), "FAIL_0021");  // without a session no fleet's vehicle is seen
  // admin company-set ID valid 1
  WithStore([&](Store& store) {
    // The whole record is read, changed in one field and written back, so the name, type and phone
    // number stay as registered.
    CompanyRecord c = *store.FindCompany(std::stoll(id)).value();
    EXPECT_EQ(c.valid, "0");
    c.valid = "1";
    ASSERT_TRUE(store.UpdateCompany(c).ok());
  });
  // The same device and password as before: the administrator's change of "valid" is what makes
  // the difference.
  Login("new-device", "new.wash", "longenough");
}

TEST_F(RegistrationTest, AFleetTurningCarWashWaitsAsWellAndAValidCarWashStaysValid) {
  SeedFleetAndWash();
  auto modify = [&](const std::string& device, int64_t company, const std::string& type) {
    return Post("modifycompany.php", {{"finger", device}, {"command", "update"},
                                      {"companyid", std::to_string(company)}, {"phonenumber", "0501"},
                                      {"companyname", "Renamed"}, {"companytype", type}}).code();
  };
  // A car wash that sends its own type again changes nothing about its standing; the wait comes
  // from turning into type1, not from sending it.
  EXPECT_EQ(modify("wash-device", wash_id_, "type1"), "OK");
  Login("wash-device", "washadmin");  // still valid
  // Here the type really changes from type0 to type1, and the fleet loses the validity it had.
  EXPECT_EQ(modify("fleet-device", fleet_id_, "type1"), "OK");
  HttpResult login = Post("authenticate.php", {{"finger", "fleet-device"}, {"username", "fleetadmin"},
                                               {"password", "password123"}});
  EXPECT_EQ(login.json["valid"], "0");
}

TEST_F(RegistrationTest, CompanyNeedsASessionAndIsMadeOnce) {
  EXPECT_EQ(Post("createcompany.php", {{"finger", "nobody"}}).code(), "FAIL_0016");
  ASSERT_EQ(CreateAccount("dev", "once", "password123").code(), "OK");
  ASSERT_EQ(Post("createcompany.php", {{"finger", "dev"}}).code(), "OK");
  AdvanceSeconds(kWriteRepeatSeconds + 1);  // a second press, not a repeat of a lost reply
  // Without the step of the clock this would be a repeat of the request above and get its OK
  // again.
  EXPECT_EQ(Post("createcompany.php", {{"finger", "dev"}}).code(), "FAIL_0034");
}

// The application repeats a request whose answer it did not get: an account
// asked for again by the device that made it, with its password and before it
// has a company, is the same account; anyone else still finds the name taken.
TEST_F(RegistrationTest, AnAccountAskedForAgainByItsDeviceBeforeItHasACompanyIsTheSameAccount) {
  HttpResult first = CreateAccount("dev", "again.user", "password123");
  ASSERT_EQ(first.code(), "OK") << first.body;
  // Past the window of the repeat guard of writes: the account's own check.
  AdvanceSeconds(kWriteRepeatSeconds + 1);
  HttpResult repeat = CreateAccount("dev", "again.user", "password123");
  ASSERT_EQ(repeat.code(), "OK") << repeat.body;
  // The same id proves that the second request found the account and did not make another.
  EXPECT_EQ(repeat.json["userid"], first.json["userid"]);
  // One character of the password differs, so the device alone is not enough to be given the
  // account; the next line shows the same for the password alone.
  EXPECT_EQ(CreateAccount("dev", "again.user", "password124").code(), "FAIL_0038");
  EXPECT_EQ(CreateAccount("other-dev", "again.user", "password123").code(), "FAIL_0038");
  // The registration goes on from the repeat: one login, one company.
  ASSERT_EQ(Post("createcompany.php", {{"finger", "dev"}}).code(), "OK");
  AdvanceSeconds(kWriteRepeatSeconds + 1);  // a second press, not a repeat of a lost reply
  // This is the form that was answered with OK twice; what has changed is that the account now has
  // a company.
  EXPECT_EQ(CreateAccount("dev", "again.user", "password123").code(), "FAIL_0038");
  WithStore([&](Store& store) {
    auto user = store.FindUserByName("again.user");
    ASSERT_TRUE(user.ok());
    ASSERT_TRUE(user.value().has_value());
    EXPECT_EQ(std::to_string(user.value()->id), first.json["userid"].get<std::string>());
    EXPECT_TRUE(user.value()->company_id.has_value());
  });
}

TEST_F(RegistrationTest, ModifyTouchesOnlyTheUsersOwnCompany) {
  SeedFleetAndWash();
  ASSERT_EQ(CreateAccount("dev", "intruder", "password123").code(), "OK");
  // The intruder gets a company of its own, so the refusal below is about whose company is named,
  // not about lacking one.
  ASSERT_EQ(Post("createcompany.php", {{"finger", "dev"}}).code(), "OK");
  HttpResult r = Post("modifycompany.php", {{"finger", "dev"}, {"command", "update"},
                                            {"companyid", std::to_string(fleet_id_)}, {"phonenumber", "1"},
                                            {"companyname", "Stolen"}, {"companytype", "type1"}});
  EXPECT_EQ(r.code(), "FAIL_0002");
  // Read through the fleet's own device: a refusal code alone would not show that nothing was
  // written.
  HttpResult fleet = Post("getcompany.php", {{"finger", "fleet-device"}});
  EXPECT_EQ(fleet.json["admin"][0]["name"], "Fleet");
  EXPECT_EQ(fleet.json["admin"][0]["companytype"], "type0");
}

}  // namespace
}  // namespace zserver::testing
