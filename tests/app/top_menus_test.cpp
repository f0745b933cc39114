// The top menus on the shipped screen against a scripted server: the fleet
// and wash menus, the statistics with and without the income, the local wash
// lines, the logout line, the SMS to all cars and the test-mode button.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/bufferme.h"
#include "platform/desktop/ttf_measurer.h"
#include "wash_station_fixture.h"

namespace zw {
namespace {

constexpr Rgba kWhite{255, 255, 255, 255};

std::string CarWashRecord(const std::string& canseestats) {
  // One figure is a bare number and the others are quoted, so the reader has to accept both. The
  // fractions in the income are there to be cut off on screen. canseestats goes into the text as
  // it is, without escaping.
  return R"({"companyid":"42","name":"Shine","companytype":"type1","alphanum":"0","restriction":"0",)"
         R"("periodlimitator":"4","canseestats":")" + canseestats + R"(","washes_today":"3","washes_yesterday":5,)"
         R"("washes_thismonth":"40","washes_lastmonth":"1500","income_today":"999.99","income_yesterday":"1000",)"
         R"("income_thismonth":"1234567","income_lastmonth":"-5.5"})";
}

// Adds the login as a car wash and short ways to the figures, the wash lines and the test-mode
// button. An ASSERT inside a helper leaves just that helper, so tests wrap the login in
// ASSERT_NO_FATAL_FAILURE to stop when it fails.
class TopMenusTest : public testing::WashStationTest {
 protected:
  // Logs in as a car wash with the figures of CarWashRecord.
  void StartCarWash(const std::string& canseestats = "1") {
    // The replies have to be scripted before the login is clicked, because the requests go out
    // during the half second that follows.
    AcceptLogins();
    tp.http.Always("getcompany.php",
                   ScriptedReply::Ok(R"({"code":"OK","admin":[)" + CarWashRecord(canseestats) + "]}"));
    StartApp();
    app->scene().TypeInto(*Find("loginusername"), "station");
    app->scene().TypeInto(*Find("loginpassword"), "pw");
    app->scene().Click(*Find("loginbutton"));
    RunFor(0.5);
    ASSERT_FALSE(Shown("loginscreen"));
  }
  void OpenMenu() {
    ASSERT_TRUE(app->scene().Click(*Find("menubutton")));
    // Opening the menu starts another login; this leaves time for its replies, which bring the
    // figures.
    RunFor(0.5);
  }
  // The object at path must still be on the screen, as the result of Find is used unchecked.
  std::string Stat(const char* path) { return Find(path)->FindInChildren("Number")->text(); }
  std::vector<SceneObject*> WashLines() {
    std::vector<SceneObject*> rows;
    for (const auto& c : Find("topmenu_wash/linescroll/Content")->children()) {
      // A destroyed line can still be among the children after a rebuild and would be counted
      // beside its replacement. Children without the tag are not wash lines.
      if (!c->destroyed() && c->FindComponent("washline_tag")) rows.push_back(c.get());
    }
    return rows;
  }
  void PressCheat(int times) {
    for (int i = 0; i < times; ++i) ASSERT_TRUE(app->scene().Click(*Find("Canvas/cheatcode")));
  }
};

TEST_F(TopMenusTest, EveryFigureOfTheStatisticsFitsItsBoxInTheWindowsFont) {
  const std::string font = TtfMeasurer::FindFont("DejaVu Sans");
  std::string error;
  const std::unique_ptr<TtfMeasurer> measurer = TtfMeasurer::Open(font, "", error);
  ASSERT_NE(measurer, nullptr) << error;
  // Set before the app starts, so that the figures are fitted with the widths of a real font.
  tp.platform.measurer = measurer.get();
  ASSERT_NO_FATAL_FAILURE(StartCarWash("1"));
  OpenMenu();
  for (const char* stat : {"AllowStats/washes_today", "AllowStats/washes_lastmonth", "AllowStats2/income_today",
                           "AllowStats2/income_yesterday", "AllowStats2/income_thismonth", "AllowStats2/income_lastmonth"}) {
    const SceneObject* number = Find(stat)->FindInChildren("Number");
    const LabelData& l = number->label;
    // The text is measured at the size and weight the label ended up with, against the box as it
    // is laid out.
    EXPECT_LE(measurer->PreferredWidth(l.text, l.font_size, l.bold), number->ResolvedRect().w) << stat << " " << l.text;
    EXPECT_LE(l.font_size, 56) << stat;  // never larger than the screen's size
  }
  // A short figure keeps the screen's size.
  EXPECT_EQ(Find("AllowStats/washes_today")->FindInChildren("Number")->label.font_size, 56);
  // The measurer dies with this test body, while the fixture lives a little longer, so the
  // platform must not keep pointing at it.
  tp.platform.measurer = &tp.measurer;
}

TEST_F(TopMenusTest, TheFleetMenuShowsItsLinesAndTheSmsButton) {
  ASSERT_NO_FATAL_FAILURE(StartLoggedIn("type0"));
  // Hidden first, so that finding it shown below proves that opening the menu brings it back.
  Find("topmenu_fleet/smsbutton")->SetShown(false);
  OpenMenu();
  EXPECT_TRUE(Shown("topmenu_fleet"));
  EXPECT_FALSE(Shown("topmenu_wash"));
  EXPECT_TRUE(Shown("topmenu_fleet/smsbutton"));
  EXPECT_EQ(Find("topmenu_fleet/line0/Text")->text(), Text("LOGOUT"));
  EXPECT_EQ(Find("topmenu_fleet/line1/Text")->text(), Text("SHOWMAP"));
  app->scene().Click(*Find("closetopmenu_fleet"));
  EXPECT_FALSE(Shown("topmenu_fleet"));

  OpenMenu();
  // For a fleet the map line closes the menu; ACarWashSendsNoSmsAndHasNoMapLine checks that it
  // does nothing for a car wash.
  app->scene().Click(*Find("topmenu_fleet/line1"));
  EXPECT_FALSE(Shown("topmenu_fleet"));
}

TEST_F(TopMenusTest, TheWashMenuLogsInAgainAndShowsTheCountsAndTheIncome) {
  ASSERT_NO_FATAL_FAILURE(StartCarWash("1"));
  // Counted before the menu opens, so the login at the start is left out and exactly one more is
  // expected.
  const size_t logins = SentTo("authenticate.php").size();
  OpenMenu();
  EXPECT_TRUE(Shown("topmenu_wash"));
  EXPECT_FALSE(Shown("topmenu_fleet"));
  EXPECT_EQ(SentTo("authenticate.php").size(), logins + 1);
  EXPECT_EQ(Stat("AllowStats/washes_today"), "3");
  EXPECT_EQ(Stat("AllowStats/washes_yesterday"), "5");
  EXPECT_EQ(Stat("AllowStats/washes_thismonth"), "40");
  EXPECT_EQ(Stat("AllowStats/washes_lastmonth"), "1500");
  EXPECT_TRUE(Shown("topmenu_wash/AllowStats2"));
  // 999.99 is cut to 999 and not rounded to 1000; -5.5 likewise becomes -5.
  EXPECT_EQ(Stat("AllowStats2/income_today"), "\u20aa999");
  EXPECT_EQ(Stat("AllowStats2/income_yesterday"), "\u20aa1`000");
  EXPECT_EQ(Stat("AllowStats2/income_thismonth"), "\u20aa1234`567");
  EXPECT_EQ(Stat("AllowStats2/income_lastmonth"), "\u20aa-5");
  EXPECT_EQ(Find("topmenu_wash/line0/Text")->text(), Text("LOGOUT"));
  // The line has its text but stays hidden until test mode is on.
  EXPECT_FALSE(Shown("topmenu_wash/line0"));
  app->scene().Click(*Find("closetopmenu_wash"));
  EXPECT_FALSE(Shown("topmenu_wash"));
}

// The administrator's company is no car wash: its record carries no figures,
// and the counts show 0 rather than empty tiles.
TEST_F(TopMenusTest, TheAdministratorsWashMenuAsksAgainAndShowsZeroCounts) {
  AcceptLogins();
  tp.http.Always("getcompany.php",
                 ScriptedReply::Ok(R"({"code":"OK","admin":[{"companyid":"1","name":"Zelvora","companytype":"type2",)"
                                   R"("alphanum":"0","restriction":"0","periodlimitator":"4"}]})"));
  StartApp();
  app->scene().TypeInto(*Find("loginusername"), "zelvora.admin");
  app->scene().TypeInto(*Find("loginpassword"), "pw");
  app->scene().Click(*Find("loginbutton"));
  RunFor(0.5);
  ASSERT_FALSE(Shown("loginscreen"));
  // The login has already asked for the company, so only a higher count shows that opening the
  // menu asked again.
  const size_t checks = SentTo("getcompany.php").size();
  OpenMenu();
  RunFor(1);
  EXPECT_TRUE(Shown("topmenu_wash"));
  EXPECT_GT(SentTo("getcompany.php").size(), checks);
  for (const char* stat : {"AllowStats/washes_today", "AllowStats/washes_yesterday", "AllowStats/washes_thismonth",
                           "AllowStats/washes_lastmonth"}) {
    EXPECT_EQ(Stat(stat), "0") << stat;
  }
  EXPECT_FALSE(Shown("topmenu_wash/AllowStats2"));
}

TEST_F(TopMenusTest, WithoutLeaveToSeeTheIncomeOnlyTheCountsAreShown) {
  ASSERT_NO_FATAL_FAILURE(StartCarWash("0"));
  OpenMenu();
  EXPECT_EQ(Stat("AllowStats/washes_lastmonth"), "1500");
  EXPECT_FALSE(Shown("topmenu_wash/AllowStats2"));
  // The server did send the figure; it is left empty in its hidden box rather than filled in.
  EXPECT_EQ(Stat("AllowStats2/income_yesterday"), "");
}

TEST_F(TopMenusTest, TheFiguresWaitForTheCompanyCheck) {
  ASSERT_NO_FATAL_FAILURE(StartCarWash("1"));
  // A company check that is still running (its reply, if it asks, comes late).
  controller->CompanyCheckRunning = true;
  // As after a photo: the background login starts no company check of its own.
  controller->plateinputtype = "auto";
  // Two seconds is longer than the half second OpenMenu waits, so this reply cannot be what fills
  // the figures before the checks below.
  tp.http.Queue("getcompany.php",
                ScriptedReply::Ok(R"({"code":"OK","admin":[)" + CarWashRecord("1") + "]}").AfterSeconds(2));
  OpenMenu();
  EXPECT_EQ(Stat("AllowStats/washes_today"), "");
  EXPECT_EQ(Stat("AllowStats2/income_today"), "");
  // Once the flag drops, the waiting figures are filled in. The three seconds also outlast the
  // delayed reply.
  controller->CompanyCheckRunning = false;
  RunFor(3);
  EXPECT_EQ(Stat("AllowStats/washes_today"), "3");
  EXPECT_EQ(Stat("AllowStats2/income_today"), "\u20aa999");
}

TEST_F(TopMenusTest, AStatisticMissingFromTheScreenIsLoggedAndTheOthersAreFilled) {
  ASSERT_NO_FATAL_FAILURE(StartCarWash("1"));
  app->scene().Destroy(Find("AllowStats/washes_yesterday"));
  // Lets a frame pass so that the destroyed object is really gone when the menu looks for it.
  Frame();
  OpenMenu();
  EXPECT_EQ(Stat("AllowStats/washes_today"), "3");
  EXPECT_EQ(Stat("AllowStats/washes_thismonth"), "40");
  EXPECT_NE(DeviceLog().find("SetStatsValue: the screen has no statistic washes_yesterday"), std::string::npos);
}

TEST(StatTextTest, MoneyGetsTheShekelSignAndOneSeparator) {
  struct Case {
    float value;
    bool money;
    const char* text;
  };
  // The value is cut towards zero and held to the int range, so 1e12 gives 2147483647. Money gets
  // a single separator before the last three digits, even where a second would fit: 1234567
  // becomes 1234`567. A negative amount gets none, and neither does a plain count.
  const Case cases[] = {
      {999.99f, true, "\u20aa999"},  {1000, true, "\u20aa1`000"},   {1234567, true, "\u20aa1234`567"},
      {-5.5f, true, "\u20aa-5"},     {-1500, true, "\u20aa-1500"},  {0, true, "\u20aa0"},
      {1500, false, "1500"},         {2.9f, false, "2"},            {-2.9f, false, "-2"},
      {1e12f, false, "2147483647"},
  };
  for (const Case& c : cases) EXPECT_EQ(cameracode::StatText(c.value, c.money), c.text) << c.value;
}

TEST_F(TopMenusTest, TheWashLinesAreRebuiltNewestFirstInAlternateColours) {
  ASSERT_NO_FATAL_FAILURE(StartCarWash("1"));
  // A higher number is a newer wash, so the list runs from 20 down to 1. The empty entry 19 makes
  // no line.
  bufferme::SetString("newlastwash_20", "newest");
  bufferme::SetString("newlastwash_19", "");
  bufferme::SetString("newlastwash_18", "older");
  OpenMenu();
  auto lines = WashLines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0]->FindInChildren("Text")->text(), "newest");
  EXPECT_EQ(lines[1]->FindInChildren("Text")->text(), "older");
  EXPECT_NE(lines[0]->color, kWhite);
  // The colours alternate over the lines shown, not over the entry numbers: with 19 left out,
  // entry 18 is the second line and so white.
  EXPECT_EQ(lines[1]->color, kWhite);
  app->scene().Click(*Find("closetopmenu_wash"));
  bufferme::SetString("newlastwash_1", "oldest");
  OpenMenu();
  lines = WashLines();
  // Three and not five: the second opening replaces the two lines from the first.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[2]->FindInChildren("Text")->text(), "oldest");
  EXPECT_NE(lines[2]->color, kWhite);
}

TEST_F(TopMenusTest, TheLogoutLineAsksForConfirmationAndLogsOut) {
  ASSERT_NO_FATAL_FAILURE(StartLoggedIn("type0"));
  OpenMenu();
  app->scene().Click(*Find("topmenu_fleet/line0"));
  EXPECT_TRUE(Shown("popup"));
  // Popup type 99 is the logout question, and PopupOK acts on it.
  EXPECT_EQ(controller->popuptype, 99);
  EXPECT_EQ(Find("popuptitle")->text(), Text("LOGOUT"));
  EXPECT_EQ(Find("popuptext")->text(), Text("SURELOGOUT"));
  controller->PopupOK();
  RunFor(1);
  const SentRequest* last = LastSent("authenticate.php");
  ASSERT_NE(last, nullptr);
  // Logging out is sent as a login request with the user name "logout".
  EXPECT_EQ(last->Field("username"), "logout");
}

TEST_F(TopMenusTest, FivePressesTurnTestModeOnWhichShowsTheWashMenusLogoutLine) {
  ASSERT_NO_FATAL_FAILURE(StartCarWash("1"));
  PressCheat(4);
  EXPECT_EQ(tp.device.vibrations, 0);
  EXPECT_FALSE(controller->cheatactive);
  PressCheat(1);
  EXPECT_EQ(tp.device.vibrations, 1);
  EXPECT_TRUE(controller->cheatactive);
  // The fifth press sets the count back to 0, which is why five further presses bring a second
  // vibration below.
  EXPECT_EQ(controller->cheatcode, 0);
  EXPECT_NE(DeviceLog().find("CheatButton Was pressed 5 times"), std::string::npos);
  OpenMenu();
  EXPECT_TRUE(Shown("topmenu_wash/line0"));
  app->scene().Click(*Find("topmenu_wash/line0"));
  EXPECT_EQ(controller->popuptype, 99);
  // Five more while on vibrate again; the mode stays on.
  app->scene().Click(*Find("closetopmenu_wash"));
  // Puts away the logout question opened above without confirming it, so that no logout happens
  // yet.
  Find("popup")->SetShown(false);
  PressCheat(5);
  EXPECT_EQ(tp.device.vibrations, 2);
  EXPECT_TRUE(controller->cheatactive);
  // A logout ends it.
  controller->SetPopup(99, "", "");
  controller->PopupOK();
  RunFor(1);
  EXPECT_FALSE(controller->cheatactive);
}

TEST_F(TopMenusTest, ThePressCountLapsesAfterMoreThanFiveMinutes) {
  ASSERT_NO_FATAL_FAILURE(StartCarWash("1"));
  PressCheat(4);
  tp.clock.Advance(6 * 60);
  Frame();
  // The count is dropped by the passing frame and does not wait for the next press.
  EXPECT_EQ(controller->cheatcode, 0);
  PressCheat(1);
  EXPECT_EQ(controller->cheatcode, 1);
  EXPECT_FALSE(controller->cheatactive);
  // Exactly five minutes is not more than five.
  PressCheat(3);
  // One frame less than five minutes, because the Frame() below adds the missing 1/60 of a second.
  // The four presses still count, and the fifth turns the mode on.
  tp.clock.Advance(5 * 60 - 1.0 / 60);
  Frame();
  EXPECT_EQ(controller->cheatcode, 4);
  PressCheat(1);
  EXPECT_TRUE(controller->cheatactive);
  EXPECT_EQ(tp.device.vibrations, 1);
}

TEST_F(TopMenusTest, TheSmsButtonAsksTheServerOnceConfirmedAndKeepsItsRawReply) {
  ASSERT_NO_FATAL_FAILURE(StartLoggedIn("type0"));
  OpenMenu();
  const std::string said = R"({"code":"OK","queued":2,"message":"2 SMS queued"})";
  // The product list is fetched first, to count the drivers for the question; the SMS command goes
  // out after the OK.
  tp.http.Queue("getproducts.php", ScriptedReply::Ok(
      R"({"code":"OK","products":[{"productidentifier":"1111111","phonenr":"0501"},{"productidentifier":"2222222","phonenr":"0502"}]})"));
  tp.http.Queue("admindata.php", ScriptedReply::Ok(said));
  app->scene().Click(*Find("topmenu_fleet/smsbutton"));
  EXPECT_FALSE(Shown("topmenu_fleet/smsbutton"));
  RunFor(0.5);
  ASSERT_TRUE(Shown("popup"));  // the count of the drivers is asked about first
  EXPECT_EQ(LastSent("admindata.php"), nullptr);
  app->scene().Click(*Find("popup/popupbox/popupok"));
  RunFor(0.5);
  const SentRequest* sent = LastSent("admindata.php");
  ASSERT_NE(sent, nullptr);
  EXPECT_EQ(FieldNames(*sent), (std::vector<std::string>{"finger", "command"}));
  EXPECT_EQ(sent->Field("command"), "appsendssms");
  // The whole reply is shown as received, not just its message.
  EXPECT_EQ(Find("returntext")->text(), said);
  EXPECT_NE(DeviceLog().find("_SendSMSToAllCars()"), std::string::npos);
  // A network failure keeps the last reply; the button comes back with the menu.
  tp.http.Queue("admindata.php", ScriptedReply::Refused());
  // Started directly, past the button and the question, so the refused reply meets the sending
  // itself.
  controller->StartTask("_SendSMSToAllCars", controller->_SendSMSToAllCars());
  RunFor(2);
  EXPECT_EQ(Find("returntext")->text(), said);
  OpenMenu();
  EXPECT_TRUE(Shown("topmenu_fleet/smsbutton"));
}

TEST_F(TopMenusTest, ACarWashSendsNoSmsAndHasNoMapLine) {
  ASSERT_NO_FATAL_FAILURE(StartCarWash("1"));
  // Called directly, since a car wash does not get the fleet menu with its button. Nothing may
  // reach the server.
  controller->SendSMSToAllCars();
  RunFor(0.5);
  EXPECT_EQ(LastSent("admindata.php"), nullptr);
  // Shown by force, so that the map line would have a menu to close if it acted for a car wash.
  Find("topmenu_fleet")->SetShown(true);
  controller->Line1();
  EXPECT_TRUE(Shown("topmenu_fleet"));
}

}  // namespace
}  // namespace zw
