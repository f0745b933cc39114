// "customproduct.php": washes of personal products with codes, and contact
// changes that a plate alone cannot make.
#include <regex>

#include "server_fixture.h"

#include "endpoints/repeat_guard.h"

namespace zserver::testing {
namespace {

// Drives the two-step use of a personal product: a request without a code makes the server send
// one, and a second request carrying that code spends a wash. The helpers store the product, send
// either request and read the code back from the outbox, where the tests find sent messages. Time
// limits are passed with AdvanceSeconds instead of waiting.
class CustomProductTest : public ServerFixture {
 protected:
  // Sets two washes of service 1 and one of service 3. Service 2 is not set, which the refusal
  // test uses as a service without washes. An empty phone or email means that contact is not on
  // file.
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
    // The service number also forms a field name: service "3" sends servicetype=3 and service3=1.
    httplib::Params form = {{"licenseplate", plate}, {"servicetype", service}, {"service" + service, "1"}};
    // Leaving the field out is what turns the request into one for a code.
    if (!code.empty()) form.emplace("code", code);
    return Post("customproduct.php", form);
  }
  // The 6 digits of the latest message in the outbox.
  std::string LastCode() {
    auto outbox = Outbox();
    // Calling back() on an empty outbox would be undefined, so no message gives an empty code.
    if (outbox.empty()) return "";
    std::smatch m;
    // The word boundaries demand a run of exactly six digits, so a seven-digit plate or a
    // ten-digit phone number in the text is not taken for the code.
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
  AdvanceSeconds(kWriteRepeatSeconds + 1);  // a second press, not a repeat of a lost reply
  // The code is cut from the outbox copy taken before the first use, as the six characters from
  // the first digit on. This works only while no other digit comes before the code in the message.
  EXPECT_EQ(Use("1112223", "1", outbox[0].body.substr(outbox[0].body.find_first_of("0123456789"), 6)).code(),
            "FAIL_0041");
  EXPECT_EQ(Product(id)->service1, 1);
}

// Service 3 has a single wash, enough for a code to be sent. The reply must name the channel
// really used, so "phone" may not appear in it.
TEST_F(CustomProductTest, WithoutPhoneTheCodeGoesByEmail) {
  Personal("1112224", "", "b@example.com");
  HttpResult asked = Use("1112224", "3");
  EXPECT_NE(asked.body.find("Code requested"), std::string::npos);
  EXPECT_NE(asked.body.find("email"), std::string::npos);
  EXPECT_EQ(asked.body.find("phone"), std::string::npos);
  EXPECT_EQ(Outbox().back().channel, "email");
}

// Three refusals with three codes: washes but no contact, a contact but no washes of that service,
// and an unknown plate. None of them may send a message.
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
  // The guess must differ from the real code, which could itself be 000000; in that case 111111 is
  // used.
  std::string wrong = right == "000000" ? "111111" : "000000";
  for (int i = 0; i < 5; ++i) EXPECT_EQ(Use("1112227", "1", wrong).code(), "FAIL_0041");
  // The right code comes sixth and is refused like the wrong ones, and the two washes stay
  // untouched.
  EXPECT_EQ(Use("1112227", "1", right).code(), "FAIL_0041");
  EXPECT_EQ(Product(id)->service1, 2);
}

TEST_F(CustomProductTest, CodeExpiresAfterTenMinutes) {
  int64_t id = Personal("1112228", "0503", "");
  Use("1112228", "1");
  std::string code = LastCode();
  // 601 seconds, one past the ten-minute life of the code.
  AdvanceSeconds(10 * 60 + 1);
  EXPECT_EQ(Use("1112228", "1", code).code(), "FAIL_0041");
  EXPECT_EQ(Product(id)->service1, 2);
}

// Sending the live code again: within a minute nothing more is sent; after
// it the same code goes again, not a new one.
TEST_F(CustomProductTest, ARequestWhileACodeLivesSendsThatCodeAgainAtMostOnceAMinute) {
  Personal("1112229", "0504", "");
  // The reply stays the same for all twenty requests although only the first sends a message, so
  // the caller sees no error while a code is live.
  for (int i = 0; i < 20; ++i)
    ASSERT_NE(Use("1112229", "1").body.find("Code requested phone"), std::string::npos) << i;
  ASSERT_EQ(Outbox().size(), 1u);
  std::string first = LastCode();
  AdvanceSeconds(61);
  EXPECT_NE(Use("1112229", "1").body.find("Code requested phone"), std::string::npos);
  ASSERT_EQ(Outbox().size(), 2u);
  EXPECT_EQ(LastCode(), first);
}

TEST_F(CustomProductTest, AProductGetsAFewMessagesAnHourAtMost) {
  Personal("1112230", "0505", "");
  int refused = 0;
  for (int i = 0; i < 12; ++i) {
    // The comparison adds 1 for a refusal and 0 otherwise. Requests 1 to 5 send a message and 6 to
    // 12 are refused, which gives the 5 and 7 below.
    refused += Use("1112230", "1").code() == "FAIL_0003";
    // 61 seconds gets past the once-a-minute rule, so the refusals come from the hourly limit
    // alone. The twelve steps take 732 seconds, longer than a code lives, so an expired code does
    // not reset that limit.
    AdvanceSeconds(61);
  }
  EXPECT_EQ(Outbox().size(), 5u);
  EXPECT_EQ(refused, 7);
  // After another hour the five earlier messages are all more than an hour old, and a sixth may go
  // out.
  AdvanceSeconds(3600);
  EXPECT_NE(Use("1112230", "1").body.find("Code requested"), std::string::npos);
  EXPECT_EQ(Outbox().size(), 6u);
}

// The tries are the product's: asking again does not give new ones.
TEST_F(CustomProductTest, WrongCodesCountForTheProductWhateverIsAskedAgain) {
  int64_t id = Personal("1112231", "0506", "");
  Use("1112231", "1");
  std::string right = LastCode();
  std::string wrong = right == "000000" ? "111111" : "000000";
  for (int i = 0; i < 4; ++i) ASSERT_EQ(Use("1112231", "1", wrong).code(), "FAIL_0041");
  // Gets past the minute, so the next request can send a message again instead of being held back.
  AdvanceSeconds(61);
  Use("1112231", "1");
  // The fifth wrong code in total, four before the new request and one after it. If asking again
  // cleared the count, this would be the first, and the right code below would pass.
  EXPECT_EQ(Use("1112231", "1", wrong).code(), "FAIL_0041");
  // Five wrong codes this hour: not even the right one passes now.
  EXPECT_EQ(Use("1112231", "1", LastCode()).code(), "FAIL_0041");
  EXPECT_EQ(Product(id)->service1, 2);
}

// Adds the contact change flow: Change asks for a new phone or email, LastLink takes the
// confirmation link out of the message, and Open follows it as a browser would. Lookup shows what
// another request by plate gets to see, while Product reads the stored value.
class ContactChangeTest : public CustomProductTest {
 protected:
  HttpResult Change(const std::string& plate, const std::string& command, const std::string& value) {
    // The command decides which field carries the value; any command other than "updatephone"
    // sends it as the email.
    const char* field = command == "updatephone" ? "phonenumber" : "email";
    return Post("customproduct.php", {{"licenseplate", plate}, {"command", command}, {field, value}});
  }
  // The path and query of the link in the latest message.
  std::string LastLink() {
    auto outbox = Outbox();
    if (outbox.empty()) return "";
    std::smatch m;
    // Captures only the path and query, leaving out scheme and host, because client_ is already
    // bound to the server. The token has to be lower-case hex.
    std::regex_search(outbox.back().body, m, std::regex(R"(https?://[^/ ]+(/\S*confirmcontact\.php\?token=[0-9a-f]+))"));
    return m.size() > 1 ? m[1].str() : "";
  }
  HttpResult Open(const std::string& path_and_query) {
    HttpResult out;
    auto r = client_->Get(path_and_query.c_str());
    // A request that got no reply leaves the result at its defaults, so the status checks in the
    // tests fail instead of reading a missing response. Only status and body are filled in, as the
    // answer is a page.
    if (r) {
      out.status = r->status;
      out.body = r->body;
    }
    return out;
  }
  HttpResult Lookup(const std::string& plate) {
    return Post("getproducts.php", {{"command", "findplate"}, {"licenseplate", plate}});
  }
};

// The application changes the e-mail, the link goes to the contact on file,
// opening it applies the change, and the lookup shows the new address masked.
TEST_F(ContactChangeTest, AChangeWaitsForTheLinkAndThenApplies) {
  int64_t id = Personal("2223334", "0541112222", "old@example.com");
  HttpResult pending = Change("2223334", "updateemail", "new@example.com");
  EXPECT_EQ(pending.code(), "Confirmation requested") << pending.body;
  EXPECT_EQ(Product(id)->email, "old@example.com");
  // The mask keeps the first letter and the domain. Three bullets stand for "ld" here and for
  // "ana" in a later test, so their number does not give away the length.
  EXPECT_EQ(Lookup("2223334").json["products"][0]["email"], "o\u2022\u2022\u2022@example.com");
  auto outbox = Outbox();
  ASSERT_EQ(outbox.size(), 1u);
  EXPECT_EQ(outbox[0].channel, "email");
  EXPECT_EQ(outbox[0].recipient, "old@example.com");
  std::string link = LastLink();
  ASSERT_FALSE(link.empty()) << outbox[0].body;
  // The message must hold the absolute link with the port of this server, since it is opened from
  // outside the application.
  EXPECT_NE(outbox[0].body.find("http://127.0.0.1:" + std::to_string(port_) + link), std::string::npos);

  HttpResult page = Open(link);
  EXPECT_EQ(page.status, 200) << page.body;
  EXPECT_NE(page.body.find("dir=\"rtl\""), std::string::npos);
  EXPECT_NE(page.body.find("name=\"viewport\""), std::string::npos);
  EXPECT_NE(page.body.find("עודכנה"), std::string::npos) << page.body;
  EXPECT_EQ(Product(id)->email, "new@example.com");
  EXPECT_EQ(Lookup("2223334").json["products"][0]["email"], "n\u2022\u2022\u2022@example.com");
  // A link works once.
  EXPECT_EQ(Open(link).status, 404);
}

// The plate alone takes nothing over: with no contact on file the link goes
// to the new contact, which has to show that it is reachable.
TEST_F(ContactChangeTest, AProductWithoutContactIsNotTakenOverByItsPlate) {
  int64_t id = Personal("2223335", "", "");
  EXPECT_EQ(Change("2223335", "updatephone", "0549998888").code(), "Confirmation requested");
  // The new number is not stored yet, though no old contact exists that could object.
  EXPECT_EQ(Product(id)->phonenr, "");
  ASSERT_EQ(Outbox().size(), 1u);
  EXPECT_EQ(Outbox()[0].recipient, "0549998888");
  EXPECT_EQ(Outbox()[0].channel, "sms");
  EXPECT_EQ(Open(LastLink()).status, 200);
  EXPECT_EQ(Product(id)->phonenr, "0549998888");
}

// One row of the recipient table: the contacts on file, the change asked for, and the channel and
// address that must get the link. An empty contact means none on file.
struct RecipientCase {
  const char* name;
  const char* phone_on_file;
  const char* email_on_file;
  const char* command;
  const char* value;
  const char* channel;
  const char* recipient;
};

class LinkRecipientTest : public ContactChangeTest, public ::testing::WithParamInterface<RecipientCase> {};

TEST_P(LinkRecipientTest, TheLinkGoesToTheContactOnFile) {
  const RecipientCase& c = GetParam();
  int64_t id = Personal("2223336", c.phone_on_file, c.email_on_file);
  // Fatal, as is the size check after it, because indexing an empty outbox would be undefined.
  ASSERT_EQ(Change("2223336", c.command, c.value).code(), "Confirmation requested");
  ASSERT_EQ(Outbox().size(), 1u);
  EXPECT_EQ(Outbox()[0].channel, c.channel);
  EXPECT_EQ(Outbox()[0].recipient, c.recipient);
  // Both contacts must still be the old ones, since the link was sent but not opened.
  EXPECT_EQ(Product(id)->phonenr, c.phone_on_file);
  EXPECT_EQ(Product(id)->email, c.email_on_file);
}

// The rows walk through the order of choice: the old contact of the same kind, then the other
// contact on file, and the new value itself only when there is neither. With phone 0541 and an
// email on file, a new phone is confirmed at 0541; without the phone, at the email.
INSTANTIATE_TEST_SUITE_P(
    Contacts, LinkRecipientTest,
    ::testing::Values(
        RecipientCase{"phone_to_old_phone", "0541", "a@example.com", "updatephone", "0549", "sms", "0541"},
        RecipientCase{"phone_to_email", "", "a@example.com", "updatephone", "0549", "email", "a@example.com"},
        RecipientCase{"email_to_old_email", "0541", "a@example.com", "updateemail", "b@example.com", "email", "a@example.com"},
        RecipientCase{"email_to_phone", "0541", "", "updateemail", "b@example.com", "sms", "0541"},
        RecipientCase{"email_to_itself", "", "", "updateemail", "b@example.com", "email", "b@example.com"}),
    [](const ::testing::TestParamInfo<RecipientCase>& info) { return std::string(info.param.name); });

TEST_F(ContactChangeTest, AnExpiredOrForgedLinkChangesNothing) {
  int64_t id = Personal("2223337", "0541", "");
  Change("2223337", "updatephone", "0549");
  std::string link = LastLink();
  // One second past 24 hours.
  AdvanceSeconds(24 * 3600 + 1);
  HttpResult expired = Open(link);
  EXPECT_EQ(expired.status, 404);
  EXPECT_NE(expired.body.find("dir=\"rtl\""), std::string::npos);
  // The first token consists of valid hex digits but was never issued, and the second is not hex
  // at all; both get the same 404 as the expired link.
  EXPECT_EQ(Open("/api/vorindel/confirmcontact.php?token=" + std::string(64, 'a')).status, 404);
  EXPECT_EQ(Open("/api/vorindel/confirmcontact.php?token=short").status, 404);
  EXPECT_EQ(Product(id)->phonenr, "0541");
}

TEST_F(ContactChangeTest, TheMaskedContactSentBackIsNoChange) {
  Personal("2223338", "0529990001", "dana@example.com");
  // An application may send back the masked value it was shown. 0529990001 is masked as its first
  // three digits, three bullets and its last four, and that text must be recognised, not taken as
  // a new number. No link is sent.
  EXPECT_EQ(Change("2223338", "updatephone", "052\u2022\u2022\u20220001").json["message"], "unchanged");
  EXPECT_EQ(Change("2223338", "updateemail", "d\u2022\u2022\u2022@example.com").json["message"], "unchanged");
  EXPECT_TRUE(Outbox().empty());
}

// The reply names the offending form field, so the application can point at the input to correct.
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
