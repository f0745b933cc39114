// Plate entry and the vehicle lookup on the shipped screen against a scripted
// server: the field and its re-check, the go button, every reply branch of
// "getproducts.php", the replies of the wrong shape, the time rules measured
// on the server clock, the count rules with the company defaults, and the
// hand-over to the recording.
#include <gtest/gtest.h>

#include <string>

#include "foundation/flipfont.h"
#include "shell/persistent_keys.h"
#include "wash_station_fixture.h"

namespace zw {
namespace {

using nlohmann::json;
using testing::Absent;
using testing::DefaultProduct;
using testing::LookupReply;
using testing::Product;

// Every test here scripts the server's replies first, drives the screen or the controller, lets
// time pass with RunFor and then checks three things: what the scene shows, what the controller
// and cameracode hold, and which requests went out. The replies must be in place before the plate
// is sent, because the lookup goes on to the recording without another step from the test. Request
// counts run on through a test, so loops compare against a count taken at the start of the case.
class PlateLookupTest : public testing::WashStationTest {
 protected:
  // Each test begins with a logged-in station, so one login is already counted before the body
  // runs. The fleet tests throw this application away and start another.
  void SetUp() override { StartLoggedIn(); }
  // Queues the lookup reply and answers every recording.
  void LookupAnswers(const std::string& reply) {
    // Queued replies are used up in order, one per request, so a test that looks up several plates
    // has to queue one for each.
    tp.http.Queue("getproducts.php", ScriptedReply::Ok(reply));
    // This reply stands for any number of recordings until a later Always for the same address
    // takes its place, which the test of the English sentences relies on.
    tp.http.Always("setservice.php", ScriptedReply::Ok(R"({"code":"OK","currentservices":2,"date":"2026-03-15 10:00:05"})"));
  }
  // Both marks must be up for a refusal. They belong to the information screen, so ask before its
  // display time has run out.
  bool Refused() { return Shown("informationscreen/thumbsdown") && Shown("informationscreen/failservice"); }
};

TEST_F(PlateLookupTest, TypingLightsTheGoButtonOneSecondAfterTheLastChange) {
  SceneObject& plate = *Find("PlateNumber");
  plate.input.content_type = ContentType::Email;  // as for a company whose plates hold letters
  app->scene().TypeInto(plate, "12AB");
  // The field holds the plate in lower case although capitals were typed.
  EXPECT_EQ(plate.FieldText(), "12ab");
  EXPECT_TRUE(Shown("cleanplate"));
  EXPECT_EQ(controller->plateinputtype, "manu");
  RunFor(0.9);
  EXPECT_FALSE(Shown("GoButton"));
  // The next check comes 1.8 s after the first typing but only 0.9 s after this change. A second
  // counted from the first typing would have lit the button by then; one counted from the change
  // lights it within the 0.2 s that follow, at 1.1 s.
  app->scene().TypeInto(plate, "12ab3");  // a change hides and restarts the second
  RunFor(0.9);
  EXPECT_FALSE(Shown("GoButton"));
  RunFor(0.2);
  EXPECT_TRUE(Shown("GoButton"));
  // The re-check repeats each second and lights it again.
  RunFor(2);
  EXPECT_TRUE(Shown("GoButton"));
  app->scene().Click(*Find("cleanplate"));
  EXPECT_EQ(plate.FieldText(), "");
  EXPECT_FALSE(Shown("cleanplate"));
  // Long enough for a re-check to come round, so this shows that an empty field does not light the
  // button, not merely that clearing hid it.
  RunFor(1.5);
  EXPECT_FALSE(Shown("GoButton"));
}

TEST_F(PlateLookupTest, ARestrictedAccountNeverLightsTheGoButton) {
  // Set before typing, so the check that would light the button already meets the restriction. The
  // two seconds below leave room for the repeated check as well.
  controller->restriction = 1;
  app->scene().TypeInto(*Find("PlateNumber"), "1234567");
  RunFor(2);
  EXPECT_FALSE(Shown("GoButton"));
}

TEST_F(PlateLookupTest, TheGoButtonLooksThePlateUpAfterTheReloginAndOnlyOnce) {
  LookupAnswers(LookupReply({Product()}));
  // The start has already sent a login, so the re-login is measured as one more than this count.
  const std::size_t logins = tp.http.CountSent("authenticate.php");
  TypeAndGo("1234567");
  EXPECT_FALSE(Shown("picturebutton"));
  EXPECT_FALSE(Shown("GoButton"));
  EXPECT_TRUE(controller->GoButtonPress);
  // GoButtonPress is still true from the first press, and that must keep this one from sending
  // anything. The counts below would show a second login or a second lookup.
  controller->PressGoButton();  // a second press while it runs
  RunFor(1);
  EXPECT_EQ(tp.http.CountSent("authenticate.php"), logins + 1);
  ASSERT_EQ(tp.http.CountSent("getproducts.php"), 1u);
  const SentRequest& lookup = *LastSent("getproducts.php");
  // The comparison covers the names, their order and their number, so an extra field fails it too.
  // A station account sends no companyid, unlike the fleet account in the next test.
  EXPECT_EQ(FieldNames(lookup), (std::vector<std::string>{"finger", "command", "licenseplate"}));
  EXPECT_EQ(lookup.Field("finger"), cameracode::myuniqueidentifier);
  EXPECT_EQ(lookup.Field("command"), "findplate");
  EXPECT_EQ(lookup.Field("licenseplate"), "1234567");
  // The server clock was asked before the lookup.
  EXPECT_LT(LastSent("datetime.php")->sent_at, lookup.sent_at + 1e-9);
  EXPECT_TRUE(Shown("informationscreen"));
  EXPECT_EQ(Find("informationscreen/PlateNr")->text(), "1234567");
  EXPECT_EQ(Find("informationscreen/CompanyName")->text(), "Acme Fleet");
  EXPECT_EQ(Find("informationscreen/ProdType")->text(), cameracode::GetTypeString("3"));
  EXPECT_FALSE(Shown("blackmask"));
  EXPECT_EQ(controller->productid, "501");
  EXPECT_EQ(cameracode::companyid, "77");
  // This is the count from the looked-up product; the scripted recording reply carries 2, so the
  // two cannot be confused.
  EXPECT_EQ(controller->_productnrservices, 1);
  EXPECT_EQ(controller->_producttotalservices, 12);
  EXPECT_EQ(controller->productemail, "a@b.c");
}

TEST_F(PlateLookupTest, AFleetAccountAsksForItsOwnProducts) {
  // The application from SetUp is logged in as another kind of account, so it is taken down before
  // a new one starts with the fleet login.
  app.reset();
  StartLoggedIn("type0");
  tp.http.Queue("getproducts.php", ScriptedReply::Ok(LookupReply({Product()})));
  Find("PlateNumber")->SetFieldTextQuiet("1234567");
  // The task is started directly because a fleet account is not offered the go button.
  controller->StartTask("GetVehiculeInformation", controller->GetVehiculeInformation());
  RunFor(1);
  const SentRequest* lookup = LastSent("getproducts.php");
  ASSERT_NE(lookup, nullptr);
  EXPECT_EQ(FieldNames(*lookup), (std::vector<std::string>{"finger", "companyid", "command", "licenseplate"}));
  EXPECT_EQ(lookup->Field("companyid"), "42");
  EXPECT_EQ(lookup->Field("command"), "findplatefleet");
}

TEST_F(PlateLookupTest, AFleetAccountChecksEachNewPlateOnceAndNeverLightsTheGoButton) {
  app.reset();
  StartLoggedIn("type0");
  // Lets the requests of the start settle, so that the count of maintenance reads taken next
  // changes only through the fleet checks.
  RunFor(1);
  // Each fleet check restarts the maintenance watch, which reads the maintenance file once.
  const std::size_t reads = tp.http.CountSent("maint.txt");
  app->scene().TypeInto(*Find("PlateNumber"), "7654321");
  RunFor(1.1);
  EXPECT_FALSE(Shown("GoButton"));
  EXPECT_EQ(controller->lastCheckAValueChanged, "7654321");
  EXPECT_EQ(tp.http.CountSent("maint.txt"), reads + 1);
  // Three seconds hold several re-checks. The plate equals lastCheckAValueChanged each time, so
  // none of them may start another fleet check or add a read.
  RunFor(3);  // the re-check repeats with the same plate
  EXPECT_EQ(tp.http.CountSent("maint.txt"), reads + 1);
  app->scene().TypeInto(*Find("PlateNumber"), "7654322");
  RunFor(1.1);
  EXPECT_EQ(tp.http.CountSent("maint.txt"), reads + 2);
  // With an editing button up the re-check stops until the next change.
  Find("FleetButtons/EditButton")->SetShown(true);
  // A marker that differs from the plate in the field. A re-check that still ran would see a new
  // plate and overwrite it with 7654322, so finding the marker after two seconds proves that the
  // re-check has stopped.
  controller->lastCheckAValueChanged = "other";
  RunFor(2.1);
  EXPECT_EQ(controller->lastCheckAValueChanged, "other");
}

TEST_F(PlateLookupTest, EveryFailedLookupEndsOnTheCameraPictureWithItsTaggedMessage) {
  struct Case {
    const char* name;
    ScriptedReply reply;
    const char* message_key;
    const char* tag;
    bool plate_cleared;
  };
  // The tag tells apart failures that show the same text: 6_ for a status other than OK, 7_ for a
  // product that is not valid. Only the network failure keeps the plate in the field, so the
  // customer can try again without typing.
  const Case cases[] = {
      {"network", ScriptedReply::Refused(), "FAIL_UNREACH", "5_", false},
      {"refusal", ScriptedReply::Ok(R"({"code":"FAIL_0021"})"), "FAIL_UNKNOW", "6_", true},
      {"error status", ScriptedReply::Ok(R"({"code":"ERROR db"})"), "FAIL_UNKNOW", "6_", true},
      {"not valid", ScriptedReply::Ok(LookupReply({Product({{"valid", "0"}})})), "FAIL_UNKNOW", "7_", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A standing reply rather than a queued one, so a repeated request within the case meets the
    // same failure. The next case replaces it.
    tp.http.Always("getproducts.php", c.reply);
    TypeAndGo("1234567");
    RunFor(3);
    EXPECT_FALSE(Shown("blackmask"));
    EXPECT_FALSE(Shown("informationscreen"));
    EXPECT_TRUE(Shown("picturebutton"));
    EXPECT_FALSE(controller->GoButtonPress);
    EXPECT_EQ(Banner(), Text(c.message_key));
    EXPECT_NE(DeviceLog().find("DisplayError:" + Text(c.message_key) + c.tag), std::string::npos);
    EXPECT_EQ(Find("PlateNumber")->FieldText().empty(), c.plate_cleared);
    EXPECT_EQ(tp.http.CountSent("setservice.php"), 0u);
    // Waits for the message to go, so the next case reads its own banner. The field is then
    // emptied by hand because the network case leaves its plate there.
    RunFor(5);
    Find("PlateNumber")->SetFieldTextQuiet("");
  }
}

TEST_F(PlateLookupTest, AReplyOfTheWrongShapeEndsTheLookupAndForgetsTheEarlierProduct) {
  // One value of the wrong type is enough to reject the whole reply, whether it sits in the
  // product or in the defaults: counts must be texts, so 3 fails where "3" passes. A missing
  // lastdate is also an error, while an empty one, tested with the time rules, means never washed.
  const struct {
    const char* name;
    std::string reply;
  } cases[] = {
      {"plain text", "<html>gateway</html>"},
      {"an array", R"([{"code":"OK"}])"},
      {"no code", R"({"products":[],"default":{}})"},
      {"a code that is a number", R"({"code":0,"products":[],"default":{}})"},
      {"no products", R"({"code":"OK","default":{}})"},
      {"products not a list", R"({"code":"OK","products":{},"default":{}})"},
      {"no default", json{{"code", "OK"}, {"products", json::array({Product()})}}.dump()},
      {"a product that is no object", R"({"code":"OK","products":["501"],"default":{}})"},
      {"a number where a text belongs", LookupReply({Product({{"currentservices", 3}})})},
      {"a list where a text belongs", LookupReply({Product({{"name", json::array()}})})},
      {"a default value that is a number", LookupReply({Product()}, DefaultProduct({{"maxservices", 4}}))},
      {"no last date", LookupReply({Product({{"lastdate", Absent()}})})},
      {"a last date that is no date", LookupReply({Product({{"lastdate", "yesterday"}})})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Values left from an earlier vehicle. They must be gone after the bad reply, or a later step
    // could act on the wrong product or company.
    controller->productid = "earlier";
    controller->_productmaxservices = 9;
    cameracode::companyid = "earlier";
    tp.http.Queue("getproducts.php", ScriptedReply::Ok(c.reply));
    TypeAndGo("1234567");
    RunFor(3);
    EXPECT_FALSE(Shown("blackmask"));
    EXPECT_FALSE(Shown("informationscreen"));
    EXPECT_EQ(Find("PlateNumber")->FieldText(), "");
    EXPECT_EQ(Banner(), Text("FAIL_UNKNOW"));
    EXPECT_EQ(controller->productid, "");
    EXPECT_EQ(controller->_productmaxservices, 0);
    EXPECT_EQ(cameracode::companyid, "");
    EXPECT_EQ(tp.http.CountSent("setservice.php"), 0u);
    RunFor(5);
  }
}

TEST_F(PlateLookupTest, NullValuesReadAsNone) {
  LookupAnswers(LookupReply({Product({{"email", nullptr}, {"category", nullptr}})}));
  // Filled beforehand, so the empty text below shows that the null replaced the old value and was
  // not just skipped.
  controller->productemail = "earlier";
  TypeAndGo("1234567");
  RunFor(1);
  EXPECT_TRUE(Shown("informationscreen"));
  EXPECT_EQ(controller->productemail, "");
  EXPECT_EQ(controller->productcategory, "");
}

// An OK status with no products counts as a failed lookup: the same message appears, the plate is
// cleared and nothing of the previous record stays behind.
TEST_F(PlateLookupTest, AnEmptyProductListClearsTheRecordAndRecordsNothing) {
  controller->productid = "earlier";
  controller->productidentifier = "earlier";
  tp.http.Queue("getproducts.php", ScriptedReply::Ok(R"({"code":"OK","products":[],"default":{}})"));
  TypeAndGo("1234567");
  RunFor(3);
  EXPECT_EQ(controller->productid, "");
  EXPECT_EQ(controller->productidentifier, "");
  EXPECT_EQ(Banner(), Text("FAIL_UNKNOW"));
  EXPECT_FALSE(Shown("informationscreen"));
  EXPECT_FALSE(Shown("blackmask"));
  EXPECT_EQ(Find("PlateNumber")->FieldText(), "");
  // Waits well past the message, so a recording started late would still be counted.
  RunFor(15);
  EXPECT_EQ(tp.http.CountSent("setservice.php"), 0u);
}

TEST_F(PlateLookupTest, TheTimeRulesAreMeasuredOnTheServerClock) {
  struct Case {
    const char* name;
    // The two limits are texts, as the login gives them, and a value below 1 selects a fallback of
    // 64 hours for typed plates and 4 hours for photographed ones.
    std::string typed_hours, photo_hours;
    bool photographed;
    std::string server_time, lastdate;
    bool refused;
  };
  // From 23:00 to 10:00 the next day is 11 hours: less than the typed limit of 12, so refused, but
  // more than the photographed limit of 1, so allowed. For the fallback, 15 March 19:00 to 18
  // March 10:00 is 5 + 48 + 10 = 63 hours, one short of 64, and so refused.
  const Case cases[] = {
      {"typed, 11 h of 12", "12", "1", false, "2026-03-15 10:00:00", "2026-03-14 23:00:00", true},
      {"typed, 13 h of 12", "12", "1", false, "2026-03-15 10:00:00", "2026-03-14 21:00:00", false},
      {"photographed, 11 h of 1", "12", "1", true, "2026-03-15 10:00:00", "2026-03-14 23:00:00", false},
      {"photographed, 30 min of 1", "12", "1", true, "2026-03-15 10:00:00", "2026-03-15 09:30:00", true},
      {"typed, a limit below 1 is 64 h: 63 h", "0.5", "1", false, "2026-03-18 10:00:00", "2026-03-15 19:00:00", true},
      {"typed, a limit below 1 is 64 h: 65 h", "0.5", "1", false, "2026-03-18 10:00:00", "2026-03-15 17:00:00", false},
      {"photographed, a limit below 1 is 4 h: 3 h", "12", "0", true, "2026-03-15 10:00:00", "2026-03-15 07:00:00", true},
      // The limits themselves: a wash exactly the limit ago may be repeated, a second less may not.
      {"typed, exactly 12.0 h of 12", "12", "1", false, "2026-03-15 10:00:00", "2026-03-14 22:00:00", false},
      {"typed, a second short of 12 h", "12", "1", false, "2026-03-15 10:00:00", "2026-03-14 22:00:01", true},
      {"photographed, exactly 1 h of 1", "12", "1", true, "2026-03-15 10:00:00", "2026-03-15 09:00:00", false},
      {"photographed, a second short of 1 h", "12", "1", true, "2026-03-15 10:00:00", "2026-03-15 09:00:01", true},
      {"photographed, a limit below 1 is 4 h: exactly 4 h", "12", "0", true, "2026-03-15 10:00:00",
       "2026-03-15 06:00:00", false},
      {"photographed, a limit below 1 is 4 h: a second short", "12", "0", true, "2026-03-15 10:00:00",
       "2026-03-15 06:00:01", true},
      {"never washed", "12", "1", false, "2026-03-15 10:00:00", "", false},
      {"slashes in the date", "12", "1", false, "2026-03-15 10:00:00", "2026/03/14 23:00:00", true},
      // The device clock says 2026-03-15 10:00; only the server's makes it 25 h.
      {"the server's day, not the device's", "12", "1", false, "2026-03-16 10:00:00", "2026-03-15 09:00:00", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The limits and the server time are set before the plate goes in, because the go button logs
    // in again and asks the server clock ahead of the lookup.
    AcceptLogins(c.typed_hours, c.photo_hours);
    SetServerTime(c.server_time);
    LookupAnswers(LookupReply({Product({{"lastdate", c.lastdate}})}));
    const std::size_t recordings = tp.http.CountSent("setservice.php");
    if (c.photographed) {
      PhotographedPlate("1234567");
    } else {
      TypeAndGo("1234567");
    }
    RunFor(1);
    EXPECT_EQ(Refused(), c.refused);
    // The mark on the screen and the request must agree: a refused vehicle sends no recording, an
    // allowed one sends exactly one.
    EXPECT_EQ(tp.http.CountSent("setservice.php"), recordings + (c.refused ? 0 : 1));
    if (c.refused) {
      EXPECT_EQ(Find("informationscreen/failmessage")->text(), Text("MINTIMELIMIT"));
      EXPECT_EQ(Find("PlateNumber")->FieldText(), "");
      EXPECT_FALSE(Shown("informationscreen/countertag"));
    }
    RunFor(20);  // the display ends on the camera picture
    EXPECT_FALSE(Shown("informationscreen"));
  }
}

TEST_F(PlateLookupTest, TheCountRulesUseTheCompanyDefaults) {
  struct Case {
    const char* name;
    testing::Overrides product;
    const char* default_max;
    bool eligible;
    const char* failmessage;
  };
  // A maximum of "0" takes the company default, so 3 used of 4 passes and 4 used does not. A gift
  // may be used at 2 of 2 but not with a maximum of 0. Texts that are no numbers count as 0, and
  // the default of 4 does not step in for "y", which gives 0/0 and a refusal.
  const Case cases[] = {
      {"3 used, max from the default 4", {{"currentservices", "3"}, {"maxservices", "0"}}, "4", true, ""},
      {"4 used, max from the default 4", {{"currentservices", "4"}, {"maxservices", "0"}}, "4", false, "4/4 "},
      {"5 used of 5", {{"currentservices", "5"}, {"maxservices", "5"}}, "4", false, "5/5 "},
      {"2 used of 5", {{"currentservices", "2"}, {"maxservices", "5"}}, "4", true, ""},
      {"a gift with 2 of 2", {{"platetype", "gift"}, {"currentservices", "2"}, {"maxservices", "2"}}, "4", true, ""},
      {"a gift with 0 of 0", {{"platetype", "gift"}, {"currentservices", "0"}, {"maxservices", "0"}}, "0", false, ""},
      {"counts that are no numbers", {{"currentservices", "x"}, {"maxservices", "y"}}, "4", false, "0/0 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LookupAnswers(LookupReply({Product(c.product)}, DefaultProduct({{"maxservices", c.default_max}})));
    const std::size_t recordings = tp.http.CountSent("setservice.php");
    TypeAndGo("1234567");
    RunFor(1);
    EXPECT_EQ(tp.http.CountSent("setservice.php"), recordings + (c.eligible ? 1 : 0));
    EXPECT_EQ(Refused(), !c.eligible);
    // An empty failmessage means the case does not check the text, as for the refused gift.
    if (!c.eligible && *c.failmessage) {
      EXPECT_EQ(Find("informationscreen/failmessage")->text(), c.failmessage + Text("OTHERLIMIT"));
    }
    RunFor(20);
    EXPECT_FALSE(Shown("informationscreen"));
  }
}

TEST_F(PlateLookupTest, TheDefaultsReplaceZeroCodesBeforeTheTextsAreChosen) {
  LookupAnswers(LookupReply({Product({{"producttype", "0"}, {"servicetype", "0"}, {"period", "0"}})},
                            DefaultProduct({{"producttype", "2"}, {"servicetype", "3"}, {"period", "7"}})));
  TypeAndGo("1234567");
  RunFor(1);
  EXPECT_EQ(controller->producttype, "2");
  EXPECT_EQ(controller->productservice, "3");
  EXPECT_EQ(controller->productperiod, "7");
  // The text belongs to code 2, so it was chosen after the default had replaced the 0; choosing it
  // earlier would show the text of code 0.
  EXPECT_EQ(Find("informationscreen/ProdType")->text(), cameracode::GetTypeString("2"));
  // The recording sends the resolved codes.
  EXPECT_EQ(LastSent("setservice.php")->Field("producttype"), "2");
  EXPECT_EQ(LastSent("setservice.php")->Field("servicetype"), "3");
}

TEST_F(PlateLookupTest, AnEligibleLookupStartsOneRecordingAndSpendsItsLeave) {
  // The second product is there to show that it is ignored: neither the record nor the recording
  // may carry 999.
  LookupAnswers(LookupReply({Product(), Product({{"productid", "999"}})}));
  TypeAndGo("1234567");
  RunFor(1);
  EXPECT_TRUE(Shown("informationscreen/thumbsup"));
  // The leave to record is gone once the recording has started, so one lookup cannot pay for two
  // washes.
  EXPECT_FALSE(controller->validservicebutton);
  ASSERT_EQ(tp.http.CountSent("setservice.php"), 1u);
  EXPECT_EQ(LastSent("setservice.php")->Field("productid"), "501");  // the first product only
  EXPECT_EQ(controller->productid, "501");
}

TEST_F(PlateLookupTest, APersonalCustomerWithoutAProductSeesZeroCounts) {
  controller->PersonalUser = true;
  tp.http.Queue("getproducts.php", ScriptedReply::Ok(R"({"code":"FAIL_0021"})"));
  Find("PlateNumber")->SetFieldTextQuiet("5550001");
  // Set as if a photo were still in progress, so the check at the end shows that the lookup
  // releases it.
  controller->pictureunderpressure = true;
  controller->ReadPlateAndRequest();
  // Checked before any time passes: the text is up as soon as the call returns, not when the reply
  // arrives.
  EXPECT_TRUE(Shown("personaltext"));
  RunFor(1);
  EXPECT_TRUE(Shown("personalscreen"));
  EXPECT_EQ(bufferme::GetString(keys::kPersonal), "5550001");
  EXPECT_EQ(Find("personalscreen/PlateNr")->text(), "5550001");
  EXPECT_EQ(tp.http.CountSent("authenticate.php"), 1u);  // no re-login for a personal customer
  std::string remain = Text("REMAIN");
  // The lengths 4 and 6 are those of the placeholders. If a translation lacked one, find would
  // give npos and replace would throw, so the test fails instead of comparing a wrong sentence.
  remain.replace(remain.find("<nr>"), 4, "0");
  remain.replace(remain.find("<type>"), 6, "None");
  EXPECT_EQ(Find("personalscreen/Number")->text(), remain);
  EXPECT_FALSE(Find("personalscreen/phonenr")->shown());
  EXPECT_EQ(Find("personalscreen/service3line/Service3_text")->text(), cameracode::GetServiceString("3") + " : 0");
  EXPECT_FALSE(Shown("blackmask"));
  EXPECT_FALSE(controller->pictureunderpressure);
  // The same refusal raises a message for a company vehicle; here the personal screen with zero
  // counts takes its place.
  EXPECT_EQ(Banner(), "");
}

TEST_F(PlateLookupTest, APersonalProductShowsItsWashesLeftAndNeverRecordsAWash) {
  controller->PersonalUser = true;
  tp.http.Queue("getproducts.php",
                ScriptedReply::Ok(LookupReply({Product({{"companyid", "1"}, {"producttype", "2"}, {"currentservices", "1"},
                                                        {"maxservices", "3"}, {"service2", "4"}})})));
  Find("PlateNumber")->SetFieldTextQuiet("5550001");
  controller->ReadPlateAndRequest();
  RunFor(1);
  EXPECT_TRUE(Shown("personalscreen"));
  EXPECT_EQ(controller->selected_vehicule, 3);
  EXPECT_EQ(controller->selectedproduct, 3);
  EXPECT_TRUE(Shown("personalscreen/service2line"));
  EXPECT_EQ(Find("personalscreen/service2line/Service2_text")->text(), flipfont::Reverse(cameracode::GetServiceStringLogical("2") + ": 4", nullptr, true));
  EXPECT_EQ(Find("personalscreen/phonenr")->FieldText(), "0501234567");
  // The placeholders replaced below are Hebrew letters, so the test stops here if another language
  // is active.
  ASSERT_TRUE(localization::IsHebrew());
  std::string first = Text("REM_1"), third = Text("REM_3");
  // Both find and replace count bytes, and each Hebrew letter takes two in UTF-8, so the length
  // comes from size() and not from the three letters seen.
  first.replace(first.find("צצצ"), std::string("צצצ").size(), "2");  // 3 - 1 left
  third.replace(third.find("ללל"), std::string("ללל").size(), cameracode::GetServiceString("2"));
  EXPECT_EQ(Find("personalscreen/Number")->text(), first + "\n" + Text("REM_2") + "\n" + third);
  EXPECT_EQ(tp.http.CountSent("setservice.php"), 0u);
}

TEST_F(PlateLookupTest, APersonalProductOfAnotherCompanyHidesTheServiceLines) {
  controller->PersonalUser = true;
  // The product as it stands belongs to company 77, while the service lines are shown for company
  // 1.
  tp.http.Queue("getproducts.php", ScriptedReply::Ok(LookupReply({Product()})));
  Find("PlateNumber")->SetFieldTextQuiet("5550001");
  controller->ReadPlateAndRequest();
  RunFor(1);
  for (const char* line : {"personalscreen/service1line", "personalscreen/service4line"}) EXPECT_FALSE(Shown(line));
}

TEST_F(PlateLookupTest, GoIsNotOfferedAgainWhileTheLookupOrRecordingOfItsPlateRuns) {
  // A slow server: the lookup and the recording each take seconds.
  tp.http.Queue("getproducts.php", ScriptedReply::Ok(LookupReply({Product()})).AfterSeconds(3));
  tp.http.Always("setservice.php",
                 ScriptedReply::Ok(R"({"code":"OK","currentservices":2,"date":"2026-03-15 10:00:05"})").AfterSeconds(3));
  TypeAndGo("1234567");
  bool offered = false;
  // Six seconds at 60 frames a second cover the slow lookup and the recording after it. Looking at
  // every frame matters, since a button lit by one re-check and hidden again would escape a check
  // at the end.
  for (int frame = 0; frame < 60 * 6; ++frame) {
    Frame();
    offered = offered || Shown("GoButton");
  }
  EXPECT_FALSE(offered);
  EXPECT_EQ(tp.http.CountSent("getproducts.php"), 1u);
  EXPECT_EQ(tp.http.CountSent("setservice.php"), 1u);
}

// A reply that comes once its plate is no longer the one looked up is
// dropped: a newer lookup keeps the screen, and a plate cleared meanwhile
// leaves the camera picture.
TEST_F(PlateLookupTest, AReplyForAPlateNoLongerLookedUpIsDropped) {
  tp.http.Always("setservice.php", ScriptedReply::Ok(R"({"code":"OK","currentservices":2,"date":"2026-03-15 10:00:05"})"));
  {
    SCOPED_TRACE("a newer lookup");
    // The first lookup takes this slow reply and the second takes the immediate one below, so the
    // older answer arrives after the newer.
    tp.http.Queue("getproducts.php", ScriptedReply::Ok(LookupReply({Product()})).AfterSeconds(6));
    tp.http.Queue("getproducts.php", ScriptedReply::Ok(LookupReply({Product({{"productid", "777"}})})));
    TypeAndGo("1234567");
    RunFor(0.5);
    ASSERT_TRUE(app->scene().Click(*Find("cleanplate")));
    TypeAndGo("7654321");
    RunFor(2);
    ASSERT_TRUE(Shown("informationscreen/thumbsup"));
    ASSERT_EQ(tp.http.CountSent("setservice.php"), 1u);
    const std::string shown = Find("informationscreen/PlateNr")->text();
    // At least 0.5 + 2 + 4 = 6.5 s have now passed since the first go, beyond the 6 s delay. Were
    // the late reply read, it would bring product 501 back and could start a second recording.
    RunFor(4);  // the first plate's reply comes
    EXPECT_EQ(controller->productid, "777");
    EXPECT_EQ(Find("informationscreen/PlateNr")->text(), shown);
    EXPECT_TRUE(Shown("informationscreen/thumbsup"));
    EXPECT_EQ(tp.http.CountSent("setservice.php"), 1u);
    RunFor(15);
  }
  {
    SCOPED_TRACE("the plate cleared");
    tp.http.Queue("getproducts.php", ScriptedReply::Ok(LookupReply({Product({{"productid", "888"}})})).AfterSeconds(3));
    TypeAndGo("2345678");
    RunFor(0.5);
    ASSERT_TRUE(app->scene().Click(*Find("cleanplate")));
    // The reply was due 3 s after its request and 4.5 s have passed, so it has come and found its
    // plate cleared.
    RunFor(4);
    EXPECT_NE(controller->productid, "888");
    EXPECT_FALSE(Shown("informationscreen"));
    EXPECT_FALSE(Shown("blackmask"));
    EXPECT_TRUE(Shown("picturebutton"));
    // The one recording counted is that of the newer lookup above; the cleared plate added none.
    EXPECT_EQ(tp.http.CountSent("setservice.php"), 1u);
  }
}

TEST_F(PlateLookupTest, APersonalCustomerWashedTooRecentlyIsToldWhy) {
  controller->PersonalUser = true;
  tp.http.Queue("getproducts.php", ScriptedReply::Ok(LookupReply(
                                       {Product({{"companyid", "1"}, {"lastdate", "2026-03-15 09:30:00"}})})));
  Find("PlateNumber")->SetFieldTextQuiet("5550001");
  controller->ReadPlateAndRequest();
  RunFor(1);
  ASSERT_TRUE(Shown("personalscreen"));
  // Searched for rather than compared, because the reason is only part of the text in this field.
  EXPECT_NE(Find("personalscreen/Number")->text().find(Text("MINTIMELIMIT")), std::string::npos)
      << Find("personalscreen/Number")->text();
  EXPECT_EQ(tp.http.CountSent("setservice.php"), 0u);
}

// The sentences on the washes left, in English: the information screen's for a
// company product, the personal screen's for a personal one and for a plan
// without an allowance.
TEST_F(PlateLookupTest, TheWashesLeftSentencesInEnglish) {
  UseEnglish();
  const std::string service2 = cameracode::GetServiceString("2");
  const std::string period4 = controller->GetPeriodStringSpecial("4");
  // An empty name would let a sentence with a gap pass, as the expected text is built from the
  // same strings.
  ASSERT_FALSE(service2.empty());
  ASSERT_FALSE(period4.empty());

  LookupAnswers(LookupReply({Product({{"currentservices", "5"}, {"maxservices", "7"}})}));
  // A refused recording leaves the sentence as the lookup wrote it.
  tp.http.Always("setservice.php", ScriptedReply::Ok(R"({"code":"FAIL_0011"})"));
  Find("PlateNumber")->SetFieldTextQuiet("1234567");
  controller->StartTask("GetVehiculeInformation", controller->GetVehiculeInformation());
  RunFor(0.5);
  // 7 allowed less 5 used leaves 2. The company sentence has bold marks and names the allowance
  // and its period, while the personal one further down has neither.
  EXPECT_EQ(Find("informationscreen/Number")->text(),
            "<b>2</b> washes of type <b>" + service2 + "</b> left, <b>7</b> per <b>" + period4 + "</b>");
  // Ends the display early, and the wait after it lets the screen return before the same
  // application is switched to personal mode.
  controller->SkipDisplayScreen();
  RunFor(20);

  controller->PersonalUser = true;
  tp.http.Queue("getproducts.php",
                ScriptedReply::Ok(LookupReply({Product({{"companyid", "1"}, {"currentservices", "1"}, {"maxservices", "4"}})})));
  Find("PlateNumber")->SetFieldTextQuiet("5550001");
  controller->ReadPlateAndRequest();
  RunFor(1);
  EXPECT_EQ(Find("personalscreen/Number")->text(), "3 washes of type " + service2 + " left");

  tp.http.Queue("getproducts.php",
                ScriptedReply::Ok(LookupReply({Product({{"companyid", "1"}, {"maxservices", "0"}})})));
  controller->ReadPlateAndRequest();
  RunFor(1);
  // With no allowance there is nothing to subtract from, so the sentence gives 0 and leaves out
  // the type of wash.
  EXPECT_EQ(Find("personalscreen/Number")->text(), "0 washes left");
}

}  // namespace
}  // namespace zw
