// The controller's start-up on the shipped screen, its frame step, and the
// moves between the login screen and the working screen.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "foundation/bufferme.h"
#include "foundation/dates.h"
#include "foundation/devicelog.h"
#include "platform/scene.h"
#include "shell/application.h"
#include "shell/cameracode.h"
#include "shell/persistent_keys.h"
#include "controller_fixture.h"
#include "test_platform.h"

namespace zw {
namespace {

// Starts the application on the fake platform, then reads what start-up left in three places: the
// objects of the scene, the stored `bufferme` keys and the values held by `cameracode`. Whatever
// start-up is to find (remembered logins, counters, the clock, the server address) is set before
// the fixture's `StartApp()`, while later tests change the running controller and step a frame or
// call it directly. `controller->StartApp()` is a different call from the fixture's: it opens the
// working screen of an application already running. The last test goes without the fixture,
// because it starts from a scene of its own that lacks required objects.
class ControllerStartupTest : public testing::ControllerTest {};

TEST_F(ControllerStartupTest, AFirstStartShowsTheLoginScreenAndCreatesTheMonthCounters) {
  StartApp();
  EXPECT_TRUE(Shown("loginscreen"));
  for (const char* hidden : {"GoButton", "maintenance", "informationscreen", "personalscreen", "errorscreen",
                             "errorscreennetwork", "fleetscreen", "popup", "subscribescreen", "GiftPopup",
                             "CarTypePopup", "topmenu_fleet", "topmenu_wash", "servertype", "pleasecontact"}) {
    EXPECT_FALSE(Shown(hidden)) << hidden;
  }
  for (const char* button : {"AddButton", "AddExistingButton", "GiftButton", "DeleteGift", "DeleteButton", "EditButton"}) {
    EXPECT_FALSE(Find(button)->shown()) << button;
  }
  // The fallback -1 is neither a month nor a count, so an absent key fails here; a fallback of 0
  // would hide a missing counter.
  EXPECT_EQ(bufferme::GetInt(keys::kCurMonthNr, -1), tp.clock.LocalNow().Month());
  EXPECT_EQ(bufferme::GetInt(keys::kCurMonthCnt, -1), 0);
  // With no earlier month to close, the last-month keys must be absent, not merely zero.
  EXPECT_FALSE(bufferme::HasKey(keys::kLastMonthNr));
  EXPECT_FALSE(bufferme::HasKey(keys::kLastMonthCnt));
  // The day's log file was written.
  EXPECT_TRUE(tp.files.Exists(devicelog::FileNameFor(tp.clock.LocalNow())));
  EXPECT_EQ(Find("versionnumber")->text(), controller->VERSIONNUMBER);
  EXPECT_EQ(cameracode::myuniqueidentifier, tp.device.identifier);
  // Compares the object itself, not its text: `cameracode` must refer to the field that is in the
  // scene.
  EXPECT_EQ(cameracode::PlateNumber, Find("PlateNumber"));
}

TEST_F(ControllerStartupTest, TheMonthCountersRollOnlyInANewMonth) {
  bufferme::SetInt(keys::kCurMonthNr, 2);
  bufferme::SetInt(keys::kCurMonthCnt, 17);
  // Stored month 2 differs from the clock's month 3, so 2 and 17 move to the last-month keys and
  // the current pair becomes 3 and 0.
  tp.clock.SetLocalNow(*DateTime::FromParts(2026, 3, 1, 9, 0, 0));
  StartApp();
  EXPECT_EQ(bufferme::GetInt(keys::kLastMonthNr, -1), 2);
  EXPECT_EQ(bufferme::GetInt(keys::kLastMonthCnt, -1), 17);
  EXPECT_EQ(bufferme::GetInt(keys::kCurMonthNr, -1), 3);
  EXPECT_EQ(bufferme::GetInt(keys::kCurMonthCnt, -1), 0);

  // A second start in the same month changes nothing.
  bufferme::SetInt(keys::kCurMonthCnt, 5);
  // The stored keys outlive the application, so the second start reads month 3 and count 5. A
  // wrong roll would show as a current count of 0 and a last count of 5.
  app.reset();
  StartApp();
  EXPECT_EQ(bufferme::GetInt(keys::kCurMonthCnt, -1), 5);
  EXPECT_EQ(bufferme::GetInt(keys::kLastMonthCnt, -1), 17);
}

TEST_F(ControllerStartupTest, TheEditorDropDownsHoldTheirEntries) {
  StartApp();
  // "DEFAULT" at index 0 plus the numbers 1 to 20, so an entry's index equals its number.
  EXPECT_EQ(Find("EditNumber")->dropdown.options.size(), 21u);
  EXPECT_EQ(Find("EditNumber")->dropdown.options[1], "1");
  EXPECT_EQ(Find("EditNumber")->dropdown.options[20], "20");
  EXPECT_EQ(Find("EditType")->dropdown.options.size(), 5u);
  EXPECT_EQ(Find("EditService")->dropdown.options.size(), 5u);
  EXPECT_EQ(Find("EditPersonalType")->dropdown.options.size(), 4u);
  EXPECT_EQ(Find("EditPeriod")->dropdown.options.size(), 5u);  // DEFAULT and the four periods the limit allows
  // Entries are compared with one another instead of with fixed text, which keeps the checks
  // independent of the language.
  const auto& number = Find("EditNumber")->dropdown.options;
  EXPECT_EQ(Find("EditType")->dropdown.options[0], number[0]);  // the same localized "DEFAULT"
  EXPECT_NE(Find("EditPersonalType")->dropdown.options[0], number[0]);
  // This list has no "DEFAULT", so it begins with what is the second entry of `EditType`.
  EXPECT_EQ(Find("EditPersonalType")->dropdown.options[0], Find("EditType")->dropdown.options[1]);
}

TEST_F(ControllerStartupTest, TheServerIndicatorShowsOnlyForTheTestServer) {
  struct Case {
    const char* stored;  // nullptr: the key is absent
    bool shown;
    bool test_url;
  };
  const Case cases[] = {{nullptr, false, false}, {"production", false, false}, {"test", true, true}};
  for (const Case& c : cases) {
    // Removes what the previous case stored; without it the "absent" case would depend on its
    // place in the table.
    tp.settings.DeleteKey(keys::kNextServerUrl);
    if (c.stored) {
      tp.settings.SetString(keys::kNextServerUrl,
                            std::string(c.stored) == "test" ? tp.build.test_api_url : tp.build.production_api_url);
    }
    // The address is taken up at start-up, so each case needs a fresh application.
    app.reset();
    StartApp();
    EXPECT_EQ(Shown("servertype"), c.shown) << (c.stored ? c.stored : "absent");
    EXPECT_EQ(Find("servertype")->FindInChildren("Text")->ShownInTree(), c.shown);
    // An absent key must give the production address, the same as storing that address.
    EXPECT_EQ(cameracode::server_url, c.test_url ? tp.build.test_api_url : tp.build.production_api_url);
  }
}

TEST_F(ControllerStartupTest, ARememberedLoginHidesTheLoginScreen) {
  // The three values must be stored before the start, which decides from them whether to show the
  // login screen and fills the plate field from `kPersonal`.
  Remember(keys::kLogin, "station1");
  Remember(keys::kPassword, "secret-pass");
  Remember(keys::kPersonal, "1234567");
  StartApp();
  EXPECT_FALSE(Shown("loginscreen"));
  EXPECT_EQ(Find("PlateNumber")->FieldText(), "1234567");
}

TEST_F(ControllerStartupTest, TheTestModeCountLapsesStrictlyAfterFiveMinutes) {
  StartApp();
  controller->cheatcode = 3;
  // The date is kept as a count of days, so 300 seconds is about 0.00347. At an age of exactly 300
  // seconds the count stays 3; 0.01 seconds later it drops to 0.
  controller->lastCheatDate = SecondsAfter(tp.clock.LocalNow(), -300).ToOADate();
  app->scene().Frame(tp.clock.Seconds());  // a frame at the same wall-clock moment
  EXPECT_EQ(controller->cheatcode, 3);
  tp.clock.Advance(0.01);
  app->Frame();
  EXPECT_EQ(controller->cheatcode, 0);
}

TEST_F(ControllerStartupTest, EmptyingThePlateHidesTheActionButtonsInTheNextFrame) {
  StartApp();
  const char* buttons[] = {"GoButton", "AddButton", "GiftButton", "DeleteGift", "AddExistingButton"};
  Find("FleetButtons")->SetShown(true);
  // The plate is still empty after the start, so the buttons are switched on by hand to give the
  // next frame something to hide.
  for (const char* b : buttons) Find(b)->SetShown(true);
  // A control: it shows that the frame hides a chosen set and not every button.
  Find("DeleteButton")->SetShown(true);
  Frame();
  for (const char* b : buttons) EXPECT_FALSE(Find(b)->shown()) << b;
  EXPECT_TRUE(Find("DeleteButton")->shown());  // not one of the plate-bound buttons
}

TEST_F(ControllerStartupTest, EmptyingThePlateHidesTheActionButtonsEvenUnderAHiddenParent) {
  StartApp();
  const char* buttons[] = {"GoButton", "AddButton", "GiftButton", "DeleteGift", "AddExistingButton"};
  // A button switched on while its bar is hidden must not appear when the bar comes back.
  Find("FleetButtons")->SetShown(false);
  for (const char* b : buttons) Find(b)->SetShown(true);
  // The frame runs while the bar is hidden. A step that skipped buttons not visible on screen
  // would leave them switched on, and showing the bar would reveal them.
  Frame();
  Find("FleetButtons")->SetShown(true);
  for (const char* b : buttons) EXPECT_FALSE(Find(b)->shown()) << b;
}

TEST_F(ControllerStartupTest, TheResetCopiesTheLastValidLoginAndKeepsTheLoginScreenShown) {
  StartApp();
  // Stored after the start, so only the reset can have copied them to `kLogin` and `kPassword`.
  Remember(keys::kLastValidLogin, "fleet7");
  Remember(keys::kLastValidPassword, "pw-fleet-7");
  Find("informationscreen")->SetShown(true);
  Find("loginusername")->SetFieldTextQuiet("someone");
  controller->CompleteResetScene();
  EXPECT_EQ(bufferme::GetString(keys::kLogin), "fleet7");
  EXPECT_EQ(bufferme::GetString(keys::kPassword), "pw-fleet-7");
  // The login screen stays although `kLogin` and `kPassword` are now filled, unlike a start that
  // finds a remembered login.
  EXPECT_TRUE(Shown("loginscreen"));
  EXPECT_FALSE(Shown("informationscreen"));
  EXPECT_EQ(Find("loginusername")->FieldText(), "");
}

TEST_F(ControllerStartupTest, StartAppOpensTheWorkingScreenOfTheCompanyKind) {
  StartApp();
  controller->serviceprovidertype = "type0";
  controller->StartApp();
  EXPECT_FALSE(Shown("loginscreen"));
  EXPECT_TRUE(Shown("FleetButtons"));
  EXPECT_FALSE(Shown("GoButton"));

  // The bar is still shown from the call before, so this call has to switch it off, not just leave
  // it alone.
  controller->NotAllowedToEdit = true;
  controller->StartApp();
  EXPECT_FALSE(Shown("FleetButtons"));

  controller->serviceprovidertype = "type1";
  controller->NotAllowedToEdit = false;
  // Editing is allowed again and the bar is switched on by hand, which leaves the company kind as
  // the only reason for it to be hidden.
  Find("FleetButtons")->SetShown(true);
  controller->StartApp();
  EXPECT_FALSE(Shown("FleetButtons"));
}

TEST(ControllerBindingTest, AMissingObjectFailsTheStartNamingIt) {
  testing::TestPlatform tp;
  Application app(tp.platform, tp.build);
  // The scene has a controller but none of the objects it looks up by name. The start returns its
  // problems as a list of texts.
  const auto problems = app.StartWith(R"({"objects": [
    {"name": "Canvas", "kind": "canvas"},
    {"name": "controller", "kind": "object", "components": [{"class": "cameracode"}]}]})");
  ASSERT_FALSE(problems.empty());
  // Each flag gathers over the whole list, so the order and number of problems do not matter.
  // Requiring both names proves that the start does not stop at the first missing object.
  bool names_loginscreen = false, names_platenumber = false;
  for (const auto& p : problems) {
    names_loginscreen = names_loginscreen || p.find("\"loginscreen\" is missing") != std::string::npos;
    names_platenumber = names_platenumber || p.find("\"PlateNumber\" is missing") != std::string::npos;
  }
  EXPECT_TRUE(names_loginscreen);
  EXPECT_TRUE(names_platenumber);
}

}  // namespace
}  // namespace zw
