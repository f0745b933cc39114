// Registration: account, company, its details and a fleet's default product.
#include "server_fixture.h"

namespace zserver::testing {
namespace {

class RegistrationTest : public ServerFixture {
 protected:
  HttpResult CreateAccount(const std::string& finger, const std::string& user, const std::string& pass) {
    return Post("createaccount.php", {{"finger", finger}, {"username", user}, {"password", pass}});
  }
};

TEST_F(RegistrationTest, AFleetRegistersAndLogsIn) {
  ASSERT_EQ(CreateAccount("new-device", "new.fleet", "longenough").code(), "OK");
  HttpResult company = Post("createcompany.php", {{"finger", "new-device"}});
  ASSERT_EQ(company.code(), "OK") << company.body;
  ASSERT_TRUE(company.json["companyid"].is_string());
  std::string id = company.json["companyid"];
  HttpResult modified = Post("modifycompany.php", {{"finger", "new-device"}, {"command", "update"},
                                                   {"companyid", id}, {"phonenumber", "0501"},
                                                   {"companyname", "New Fleet"}, {"companytype", "type0"}});
  ASSERT_EQ(modified.code(), "OK") << modified.body;
  HttpResult def = Post("setproduct.php", {{"finger", "new-device"}, {"companyid", id},
                                           {"licenseplate", "<<default>>"}, {"servicetype", "2"},
                                           {"producttype", "1"}, {"period", "4"}, {"maxservices", "3"},
                                           {"category", ""}});
  ASSERT_EQ(def.code(), "OK") << def.body;
  Login("other-device", "new.fleet", "longenough");
  HttpResult record = Post("getcompany.php", {{"finger", "other-device"}});
  ASSERT_EQ(record.json["admin"].size(), 1u);
  EXPECT_EQ(record.json["admin"][0]["companytype"], "type0");
  EXPECT_EQ(record.json["admin"][0]["name"], "New Fleet");
  HttpResult stock = Post("getproducts.php", {{"finger", "other-device"}, {"companyid", id}});
  EXPECT_EQ(stock.json["products"].size(), 1u);  // one default product, not two
}

struct AccountCase {
  const char* username;
  const char* password;
  const char* code;
};

class AccountValidationTest : public RegistrationTest, public ::testing::WithParamInterface<AccountCase> {};

TEST_P(AccountValidationTest, AnswersTheCode) {
  AddUser("taken", "password123", std::nullopt);
  EXPECT_EQ(CreateAccount("d", GetParam().username, GetParam().password).code(), GetParam().code);
}

INSTANTIATE_TEST_SUITE_P(Names, AccountValidationTest,
                         ::testing::Values(AccountCase{"taken", "password123", "FAIL_0038"},
                                           AccountCase{"ab", "password123", "FAIL_0033"},
                                           AccountCase{"Upper", "password123", "FAIL_0033"},
                                           AccountCase{"with space", "password123", "FAIL_0033"},
                                           AccountCase{"a23456789012345678901234567890123", "password123", "FAIL_0033"},
                                           AccountCase{"fine_name-1.x", "short", "FAIL_0033"},
                                           AccountCase{"logout", "password123", "FAIL_0033"},
                                           AccountCase{"fine_name-1.x", "password123", "OK"}),
                         [](const ::testing::TestParamInfo<AccountCase>& info) {
                           return std::to_string(info.index) + "_" + ParamName(info.param.username) + "_" +
                                  ParamName(info.param.code);
                         });

TEST_F(RegistrationTest, CompanyNeedsASessionAndIsMadeOnce) {
  EXPECT_EQ(Post("createcompany.php", {{"finger", "nobody"}}).code(), "FAIL_0016");
  ASSERT_EQ(CreateAccount("dev", "once", "password123").code(), "OK");
  ASSERT_EQ(Post("createcompany.php", {{"finger", "dev"}}).code(), "OK");
  EXPECT_EQ(Post("createcompany.php", {{"finger", "dev"}}).code(), "FAIL_0034");
}

TEST_F(RegistrationTest, ModifyTouchesOnlyTheUsersOwnCompany) {
  SeedFleetAndWash();
  ASSERT_EQ(CreateAccount("dev", "intruder", "password123").code(), "OK");
  ASSERT_EQ(Post("createcompany.php", {{"finger", "dev"}}).code(), "OK");
  HttpResult r = Post("modifycompany.php", {{"finger", "dev"}, {"command", "update"},
                                            {"companyid", std::to_string(fleet_id_)}, {"phonenumber", "1"},
                                            {"companyname", "Stolen"}, {"companytype", "type1"}});
  EXPECT_EQ(r.code(), "FAIL_0002");
  HttpResult fleet = Post("getcompany.php", {{"finger", "fleet-device"}});
  EXPECT_EQ(fleet.json["admin"][0]["name"], "Fleet");
  EXPECT_EQ(fleet.json["admin"][0]["companytype"], "type0");
}

}  // namespace
}  // namespace zserver::testing
