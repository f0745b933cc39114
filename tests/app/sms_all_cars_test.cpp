// The SMS to all the fleet's cars: the fleet menu's button first counts the
// drivers (the distinct phone numbers of the fleet's own vehicles, gifts and
// the default product left out) and asks; only a confirmation sends; the
// outcome (how many were queued, or why not) is said in the menu in place
// of the button.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "fleet_fixture.h"
#include "foundation/flipfont.h"
#include "foundation/localization.h"
#include "platform/testing/scripted_http.h"

namespace zw {
namespace {

using nlohmann::json;

json Car(const std::string& plate, const std::string& phone, const std::string& platetype = "") {
  return {{"productidentifier", plate}, {"phonenr", phone}, {"platetype", platetype}};
}
std::string Stock(const std::vector<json>& cars) { return json{{"code", "OK"}, {"products", cars}}.dump(); }

// Three drivers: one phone on two cars; a gift, the default product and a car without a phone do not count.
const std::vector<json> kFleet = {Car("1111111", "0501111111"), Car("2222222", "0502222222"),
                                  Car("3333333", "0501111111"), Car("4444444", "0503333333"),
                                  Car("5555555", "0509999999", "gift"), Car("<<default>>", "0508888888"),
                                  Car("6666666", "")};

class SmsAllCarsTest : public testing::FleetTest {
 protected:
  void OpenMenuAndTapSms(const std::string& stock_reply) {
    tp.http.Queue("getproducts.php", ScriptedReply::Ok(stock_reply).AfterSeconds(1));
    controller->SetTopMenuLogout();
    ASSERT_TRUE(Click("topmenu_fleet/smsbutton"));
  }
  // The text of `key` (logical order, צצצ for the number) with `number`, as a label shows it.
  static std::string Sentence(const char* key, int number) {
    std::string text = localization::GetTextWithKeyOnly(key);
    const auto at = text.find("צצצ");
    if (at != std::string::npos) text.replace(at, std::string("צצצ").size(), std::to_string(number));
    return flipfont::Reverse(text, nullptr, true);
  }
  std::string Outcome() {
    SceneObject* o = Find("topmenu_fleet/smsoutcome");
    return o && o->ShownInTree() ? o->text() : "(not shown)";
  }
};

TEST_F(SmsAllCarsTest, TheButtonCountsTheDriversAndAsksBeforeSending) {
  OpenMenuAndTapSms(Stock(kFleet));
  EXPECT_TRUE(Shown("bigmask"));  // while the vehicles are counted
  RunFor(1.5);
  EXPECT_FALSE(Shown("bigmask"));
  ASSERT_TRUE(Shown("popup"));
  EXPECT_EQ(Find("popuptext")->text(), Sentence("SMS_CONFIRM", 3));
  EXPECT_EQ(tp.http.CountSent("admindata.php"), 0u);  // nothing sent before the answer

  tp.http.Queue("admindata.php", ScriptedReply::Ok(R"({"code":"OK","queued":3,"message":"3 SMS queued"})"));
  ASSERT_TRUE(Click("popup/popupbox/popupok"));
  RunFor(0.5);
  ASSERT_EQ(tp.http.CountSent("admindata.php"), 1u);
  EXPECT_EQ(tp.http.sent().back().Field("command"), "appsendssms");
  EXPECT_EQ(Outcome(), Sentence("SMS_QUEUED", 3));

  // The next opening of the menu offers the button again, without the old outcome.
  controller->SetTopMenuLogout();
  EXPECT_TRUE(Shown("topmenu_fleet/smsbutton"));
  EXPECT_EQ(Outcome(), "(not shown)");
}

TEST_F(SmsAllCarsTest, CancellingSendsNothingAndOffersTheButtonAgain) {
  OpenMenuAndTapSms(Stock(kFleet));
  RunFor(1.5);
  ASSERT_TRUE(Click("popup/popupbox/popupcancel"));
  RunFor(1);
  EXPECT_EQ(tp.http.CountSent("admindata.php"), 0u);
  EXPECT_TRUE(Shown("topmenu_fleet/smsbutton"));
  EXPECT_EQ(Outcome(), "(not shown)");
}

TEST_F(SmsAllCarsTest, OneDriverIsAskedAboutInTheSingular) {
  OpenMenuAndTapSms(Stock({Car("1111111", "0501111111"), Car("2222222", "0501111111")}));
  RunFor(1.5);
  EXPECT_EQ(Find("popuptext")->text(), flipfont::Reverse(localization::GetTextWithKeyOnly("SMS_CONFIRM_ONE"), nullptr, true));
  tp.http.Queue("admindata.php", ScriptedReply::Ok(R"({"code":"OK","queued":1})"));
  ASSERT_TRUE(Click("popup/popupbox/popupok"));
  RunFor(0.5);
  EXPECT_EQ(Outcome(), flipfont::Reverse(localization::GetTextWithKeyOnly("SMS_QUEUED_ONE"), nullptr, true));
}

TEST_F(SmsAllCarsTest, AFleetWithoutPhoneNumbersIsToldSoAndAskedNothing) {
  OpenMenuAndTapSms(Stock({Car("6666666", ""), Car("5555555", "0509999999", "gift")}));
  RunFor(1.5);
  EXPECT_FALSE(Shown("popup"));
  EXPECT_EQ(Outcome(), flipfont::Reverse(localization::GetTextWithKeyOnly("SMS_NODRIVERS"), nullptr, true));
  EXPECT_EQ(tp.http.CountSent("admindata.php"), 0u);
}

TEST_F(SmsAllCarsTest, ARefusalOrAFailureIsSaidWithItsReason) {
  const struct {
    const char* what;
    ScriptedReply reply;
    const char* key;
  } cases[] = {
      {"already sent today", ScriptedReply::Ok(R"({"code":"FAIL_0045","message":"the SMS was sent today already"})"),
       "SMS_ALREADYTODAY"},
      {"another refusal", ScriptedReply::Ok(R"({"code":"FAIL_0031","message":"this login may not send SMS"})"),
       "SMS_REFUSED"},
      {"unreadable", ScriptedReply::Ok("<html>"), "SMS_REFUSED"},
      // A count in a text is read only as plain digits.
      {"a signed count", ScriptedReply::Ok(R"({"code":"OK","queued":"+5"})"), "SMS_REFUSED"},
      {"a count with spaces", ScriptedReply::Ok(R"({"code":"OK","queued":" 5"})"), "SMS_REFUSED"},
      {"no connection", ScriptedReply::Refused(), "FAIL_CONNECT"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    OpenMenuAndTapSms(Stock(kFleet));
    RunFor(1.5);
    tp.http.Queue("admindata.php", ScriptedReply(c.reply));
    ASSERT_TRUE(Click("popup/popupbox/popupok"));
    RunFor(8);
    const std::string said = Outcome();
    EXPECT_EQ(said, flipfont::Reverse(localization::GetTextWithKeyOnly(c.key), nullptr, true));
    EXPECT_EQ(said.find("queued"), std::string::npos);
  }
}

TEST_F(SmsAllCarsTest, AFailedCountIsSaidAndSendsNothing) {
  tp.http.Queue("getproducts.php", ScriptedReply::Refused());
  controller->SetTopMenuLogout();
  ASSERT_TRUE(Click("topmenu_fleet/smsbutton"));
  RunFor(8);
  EXPECT_FALSE(Shown("popup"));
  EXPECT_FALSE(Shown("bigmask"));
  EXPECT_EQ(Outcome(), flipfont::Reverse(localization::GetTextWithKeyOnly("FAIL_CONNECT"), nullptr, true));
  EXPECT_EQ(tp.http.CountSent("admindata.php"), 0u);
}

}  // namespace
}  // namespace zw
