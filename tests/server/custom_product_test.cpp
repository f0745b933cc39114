// "customproduct.php": washes of personal products with codes, and contact
// changes that a plate alone cannot make.
#include <regex>

#include "server_fixture.h"

namespace zserver::testing {
namespace {

class CustomProductTest : public ServerFixture {
 protected:
  int64_t Personal(const std::string& plate, const std::string& phone, const std::string& email) {
    ProductRecord p;
    p.company_id = kAdminCompanyId;
    p.plate = plate;
    p.phonenr = phone;
    p.email = email;
    p.service1 = 2;
    p.service3 = 1;
    return AddProduct(p);
  }
  HttpResult Use(const std::string& plate, const std::string& service, const std::string& code = "") {
    httplib::Params form = {{"licenseplate", plate}, {"servicetype", service}, {"service" + service, "1"}};
    if (!code.empty()) form.emplace("code", code);
    return Post("customproduct.php", form);
  }
  // The 6 digits of the latest message in the outbox.
  std::string LastCode() {
    auto outbox = Outbox();
    if (outbox.empty()) return "";
    std::smatch m;
    std::regex_search(outbox.back().body, m, std::regex(R"(\b(\d{6})\b)"));
    return m.size() > 1 ? m[1].str() : "";
  }
};

TEST_F(CustomProductTest, ACodeGoesToThePhoneAndUsesTheWash) {
  int64_t id = Personal("1112223", "0501234567", "a@example.com");
  HttpResult asked = Use("1112223", "1");
  EXPECT_NE(asked.body.find("Code requested"), std::string::npos);
  EXPECT_NE(asked.body.find("phone"), std::string::npos);
  auto outbox = Outbox();
  ASSERT_EQ(outbox.size(), 1u);
  EXPECT_EQ(outbox[0].channel, "sms");
  EXPECT_EQ(outbox[0].recipient, "0501234567");
  EXPECT_EQ(Product(id)->service1, 2);  // nothing used yet
  HttpResult used = Use("1112223", "1", LastCode());
  EXPECT_EQ(used.code(), "OK") << used.body;
  EXPECT_EQ(Product(id)->service1, 1);
  // Single use: the same code again is refused.
  EXPECT_EQ(Use("1112223", "1", outbox[0].body.substr(outbox[0].body.find_first_of("0123456789"), 6)).code(),
            "FAIL_0041");
  EXPECT_EQ(Product(id)->service1, 1);
}

TEST_F(CustomProductTest, WithoutPhoneTheCodeGoesByEmail) {
  Personal("1112224", "", "b@example.com");
  HttpResult asked = Use("1112224", "3");
  EXPECT_NE(asked.body.find("Code requested"), std::string::npos);
  EXPECT_NE(asked.body.find("email"), std::string::npos);
  EXPECT_EQ(asked.body.find("phone"), std::string::npos);
  EXPECT_EQ(Outbox().back().channel, "email");
}

TEST_F(CustomProductTest, ProductWithoutContactOrWashesIsRefused) {
  Personal("1112225", "", "");
  EXPECT_EQ(Use("1112225", "1").code(), "FAIL_0040");
  Personal("1112226", "0501", "");
  EXPECT_EQ(Use("1112226", "2").code(), "FAIL_0011");  // service 2 has no washes
  EXPECT_EQ(Use("9999999", "1").code(), "FAIL_0021");
  EXPECT_TRUE(Outbox().empty());
}

TEST_F(CustomProductTest, FiveWrongTriesSpendTheCode) {
  int64_t id = Personal("1112227", "0502", "");
  Use("1112227", "1");
  std::string right = LastCode();
  std::string wrong = right == "000000" ? "111111" : "000000";
  for (int i = 0; i < 5; ++i) EXPECT_EQ(Use("1112227", "1", wrong).code(), "FAIL_0041");
  EXPECT_EQ(Use("1112227", "1", right).code(), "FAIL_0041");
  EXPECT_EQ(Product(id)->service1, 2);
}

TEST_F(CustomProductTest, CodeExpiresAfterTenMinutes) {
  int64_t id = Personal("1112228", "0503", "");
  Use("1112228", "1");
  std::string code = LastCode();
  AdvanceSeconds(10 * 60 + 1);
  EXPECT_EQ(Use("1112228", "1", code).code(), "FAIL_0041");
  EXPECT_EQ(Product(id)->service1, 2);
}

TEST_F(CustomProductTest, ContactIsSetAtOnceOnlyWhenNoneIsOnFile) {
  int64_t id = Personal("2223334", "", "");
  EXPECT_EQ(Post("customproduct.php", {{"licenseplate", "2223334"}, {"command", "updatephone"},
                                       {"phonenumber", "0541112222"}}).code(),
            "OK");
  EXPECT_EQ(Product(id)->phonenr, "0541112222");

  // Now a phone is on file: a new e-mail waits for the code sent to it.
  HttpResult pending = Post("customproduct.php", {{"licenseplate", "2223334"}, {"command", "updateemail"},
                                                  {"email", "thief@example.com"}});
  EXPECT_EQ(pending.code(), "Confirmation requested");
  EXPECT_EQ(Product(id)->email, "");
  EXPECT_EQ(Outbox().back().recipient, "0541112222");
  std::string code = LastCode();
  EXPECT_EQ(Post("customproduct.php", {{"licenseplate", "2223334"}, {"command", "updateemail"},
                                       {"email", "other@example.com"}, {"code", code}}).code(),
            "FAIL_0041");
  EXPECT_EQ(Product(id)->email, "");
}

TEST_F(CustomProductTest, ConfirmedChangeIsApplied) {
  int64_t id = Personal("2223335", "0541", "");
  Post("customproduct.php", {{"licenseplate", "2223335"}, {"command", "updatephone"}, {"phonenumber", "0549"}});
  EXPECT_EQ(Product(id)->phonenr, "0541");
  HttpResult confirmed = Post("customproduct.php", {{"licenseplate", "2223335"}, {"command", "updatephone"},
                                                    {"phonenumber", "0549"}, {"code", LastCode()}});
  EXPECT_EQ(confirmed.code(), "OK") << confirmed.body;
  EXPECT_EQ(Product(id)->phonenr, "0549");
}

TEST_F(CustomProductTest, InvalidContactValuesAreRefused) {
  Personal("2223336", "", "");
  EXPECT_EQ(Post("customproduct.php", {{"licenseplate", "2223336"}, {"command", "updatephone"},
                                       {"phonenumber", "call me"}}).json["field"],
            "phonenumber");
  EXPECT_EQ(Post("customproduct.php", {{"licenseplate", "2223336"}, {"command", "updateemail"},
                                       {"email", "no-at-sign"}}).json["field"],
            "email");
}

}  // namespace
}  // namespace zserver::testing
