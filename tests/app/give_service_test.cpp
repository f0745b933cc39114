// Recording a wash after an eligible lookup, against a scripted server: the
// request, the result and its local records, gifts, refusals and replies that
// cannot be read, the network failure, the display times and the skip button,
// the single-recording guard, the refusal timer, the replay check, the
// return to the camera picture and the wash-station count.
#include <gtest/gtest.h>

#include <string>

#include "foundation/bufferme.h"
#include "foundation/flipfont.h"
#include "shell/persistent_keys.h"
#include "wash/wash_line.h"
#include "wash_station_fixture.h"

namespace zw {
namespace {

using nlohmann::json;
using testing::LookupReply;
using testing::Product;

// With the fixture's limit of 5 washes, the count of 3 here leaves 5 - 3 = 2. Tests look for that
// 2 in the sentence and for the date, turned day first, in the stored line.
constexpr const char* kRecorded = R"({"code":"OK","currentservices":3,"date":"2026-03-15 10:00:05","serviceid":"9"})";

// The tests script the server's replies first, then enter a plate, run frames for a given time and
// read the scene, the stored keys and the sent requests. Elapsed time matters, since screens close
// and the guard opens again on timers.
class GiveServiceTest : public testing::WashStationTest {
 protected:
  void SetUp() override { StartLoggedIn(); }
  // A lookup of `plate` that finds a product with 5 washes per period, then
  // the recording, answered with `setservice`.
  void EligibleLookup(const std::string& plate, ScriptedReply setservice, bool photographed = false,
                      const testing::Overrides& product = {}) {
    // Both replies are scripted before the plate goes in, because the recording follows an
    // eligible lookup without another step by the test.
    tp.http.Queue("getproducts.php", ScriptedReply::Ok(LookupReply({Product(product)})));
    tp.http.Queue("setservice.php", std::move(setservice));
    if (photographed) {
      PhotographedPlate(plate);
    } else {
      TypeAndGo(plate);
    }
  }
  std::string Number() { return Find("informationscreen/Number")->text(); }
  // Slot 20 holds the newest wash and slot 0 the oldest; a new wash moves the others down one
  // slot.
  std::string WashLine(int i) { return bufferme::GetString(keys::kNewLastWashPrefix + std::to_string(i)); }
  int MonthCount() { return bufferme::GetInt(keys::kCurMonthCnt, 0); }
  bool OnCameraPicture() { return !Shown("informationscreen") && Shown("picturebutton"); }
  // The washes-left sentence of the fixture's product (service 2, period 4) in Hebrew, written out.
  std::string HebrewSentence(const std::string& left, const std::string& max) {
    // RP_1, RP_3, RP_4 and RP_5 each hold a placeholder of three equal letters, filled here in
    // bold with the washes left, the service, the maximum and the period. HebrewSentence("2", "5")
    // thus puts 2 into the first text and 5 into the fourth.
    return Replaced(Text("RP_1"), "צצצ", "<b>" + left + "</b>") + "\n" + Text("RP_2") + "\n" +
           Replaced(Text("RP_3"), "ללל", "<b>" + cameracode::GetServiceString("2") + "</b>") + "\n" +
           Replaced(Text("RP_4"), "עעע", "<b>" + max + "</b>") + "\n" +
           Replaced(Text("RP_5"), "טטט", "<b>" + controller->GetPeriodStringSpecial("4") + "</b>");
  }
  static std::string Replaced(std::string text, const std::string& what, const std::string& by) {
    const std::size_t at = text.find(what);
    EXPECT_NE(at, std::string::npos) << what << " in " << text;
    // The unchanged text is returned when the placeholder is missing, since replace() at npos
    // would throw std::out_of_range and end the test before its comparison.
    return at == std::string::npos ? text : text.replace(at, what.size(), by);
  }
  SceneObject* NetworkSkip() { return Find("errorscreennetwork/skipnetwork"); }
};

TEST_F(GiveServiceTest, ARecordedWashShowsTheNewCountAndAddsTheLocalLine) {
  // Slots 20 and 1 are filled beforehand so that the shift shows at both ends: the old 20 must
  // turn up in 19 and the old 1 in 0.
  Remember("newlastwash_20", "previous newest");
  Remember("newlastwash_1", "second oldest");
  const int month = MonthCount();
  // Holding the reply back for 10 frames leaves a stretch in which the request is out but
  // unanswered, so the black mask and the guard can be checked before the result appears.
  EligibleLookup("1234567", ScriptedReply::Ok(kRecorded).AfterFrames(10));
  // Frames run one by one and stop once the recording is sent; a fixed wait could run past the
  // reply. The limit of 120 ends the loop if nothing is sent, and the ASSERT then reports it.
  for (int frames = 0; frames < 120 && tp.http.CountSent("setservice.php") == 0; ++frames) Frame();
  ASSERT_EQ(tp.http.CountSent("setservice.php"), 1u);
  EXPECT_TRUE(Shown("extrablackmask"));
  EXPECT_TRUE(controller->_GiveServiceButton_working);
  RunFor(0.5);
  const SentRequest& sent = *LastSent("setservice.php");
  EXPECT_EQ(FieldNames(sent), (std::vector<std::string>{"finger", "productid", "companyid", "companyname", "servicetype",
                                                        "producttype", "serviceprovider", "serviceprovidername",
                                                        "licenseplate", "inputtype"}));
  EXPECT_EQ(sent.Field("productid"), "501");
  EXPECT_EQ(sent.Field("companyid"), "77");  // the vehicle's company
  EXPECT_EQ(sent.Field("companyname"), "Acme Fleet");
  EXPECT_EQ(sent.Field("serviceprovider"), "42");  // the wash station
  EXPECT_EQ(sent.Field("serviceprovidername"), "Shine");
  EXPECT_EQ(sent.Field("licenseplate"), "1234567");
  EXPECT_EQ(sent.Field("inputtype"), "manu");
  EXPECT_FALSE(Shown("extrablackmask"));
  EXPECT_TRUE(Shown("informationscreen/thumbsup"));
  EXPECT_TRUE(Shown("informationscreen/Number"));
  RunFor(2);
  // 5 per period, 3 used as the server now counts them: 2 left of 5.
  EXPECT_EQ(Number(), HebrewSentence("2", "5")) << Number();
  EXPECT_EQ(controller->productnrservices, "3");
  // The stored line is the date day first, three spaces, the type, a newline, the plate, the
  // bracketed mark for a typed plate and the service. The mark is stored already turned by
  // flipfont::Reverse, so the expectation turns it too.
  EXPECT_EQ(WashLine(20), "15/03/2026 10:00:05   " + cameracode::GetTypeString("3") + "\n1234567 (" +
                              flipfont::Reverse("הקלדה", nullptr, true) + ")" + cameracode::GetServiceString("2"));
  EXPECT_EQ(WashLine(19), "previous newest");
  EXPECT_EQ(WashLine(0), "second oldest");
  EXPECT_EQ(MonthCount(), month + 1);
  EXPECT_EQ(Find("PlateNumber")->FieldText(), "");
  // The result stays for 2 s and then up to 12 s.
  RunFor(10);
  // About 12.5 s have passed since the request, short of the 2 + 12 = 14 s the result may stay;
  // the next 5 s go past that.
  EXPECT_TRUE(Shown("informationscreen"));
  RunFor(5);
  EXPECT_TRUE(OnCameraPicture());
  EXPECT_FALSE(controller->_GiveServiceButton_working);
  EXPECT_FALSE(Shown("extrablackmask"));
}

TEST_F(GiveServiceTest, APhotographedPlateIsMarkedSoInItsLine) {
  EligibleLookup("1234567", ScriptedReply::Ok(kRecorded), /*photographed=*/true);
  RunFor(3);
  EXPECT_EQ(LastSent("setservice.php")->Field("inputtype"), "auto");
  const std::string line = WashLine(20);
  const std::string mark = " (" + flipfont::Reverse("צילום", nullptr, true) + ")" + cameracode::GetServiceString("2");
  // Without this check a line shorter than the mark would make the unsigned subtraction below wrap
  // round, and substr would throw instead of reporting a failed comparison.
  ASSERT_GE(line.size(), mark.size());
  EXPECT_EQ(line.substr(line.size() - mark.size()), mark);
}

TEST_F(GiveServiceTest, AGiftWashShowsWhatIsLeftOfTheGift) {
  // The gift has 1 wash and the reply counts 1 as used, so the sentence must show 0.
  EligibleLookup("1234567", ScriptedReply::Ok(R"({"code":"OK","currentservices":1,"gift":true,"date":"2026-03-15 10:00:05"})"),
                 false, {{"platetype", "gift"}, {"currentservices", "1"}, {"maxservices", "1"}});
  RunFor(3);
  EXPECT_NE(Number().find("<b>0</b>"), std::string::npos) << Number();
  // No bold 1 may appear in the sentence, neither as what is left nor as the maximum, although the
  // controller still holds "1" as the maximum.
  EXPECT_EQ(Number().find("<b>1</b>"), std::string::npos) << Number();
  EXPECT_EQ(controller->productmaxservices, "1");
  EXPECT_NE(DeviceLog().find("_GiveServiceButton() gift"), std::string::npos);
}

// A count at the end of the 32-bit range (the reply's "-92233720368547758095"
// is read as the lowest int) must not overflow what is left.
struct ExtremeCount {
  // Becomes part of the test's name, so it must be unique in the list and hold only letters,
  // digits or underscores.
  const char* name;
  const char* reply;
  testing::Overrides product;
  const char* left;
};

class GiveServiceExtremeCountTest : public GiveServiceTest, public ::testing::WithParamInterface<ExtremeCount> {};

TEST_P(GiveServiceExtremeCountTest, IsShownHeldInsideTheRange) {
  EligibleLookup("1234567", ScriptedReply::Ok(GetParam().reply), false, GetParam().product);
  RunFor(3);
  EXPECT_TRUE(Shown("informationscreen/thumbsup"));
  EXPECT_NE(Number().find(std::string("<b>") + GetParam().left + "</b>"), std::string::npos) << Number();
  RunFor(15);
  EXPECT_TRUE(OnCameraPicture());
}

// For an ordinary product the result would be 5 - (-2147483648) = 2147483653, more than an int
// holds, so 2147483647 is expected. A gift is expected to show 0 for the same count.
INSTANTIATE_TEST_SUITE_P(
    Counts, GiveServiceExtremeCountTest,
    ::testing::Values(
        ExtremeCount{"LowestCount", R"({"code":"OK","currentservices":"-92233720368547758095"})", {}, "2147483647"},
        ExtremeCount{"LowestCountOfAGift", R"({"code":"OK","currentservices":"-92233720368547758095","gift":true})",
                     {{"platetype", "gift"}, {"currentservices", "1"}, {"maxservices", "1"}}, "0"}),
    [](const ::testing::TestParamInfo<ExtremeCount>& info) { return std::string(info.param.name); });

TEST_F(GiveServiceTest, ARefusalShowsTheLimitAndRecordsNothing) {
  // The codes differ in case and in what follows the word, yet each must count as a refusal and
  // show the same text.
  for (const char* code : {"FAIL_0011", "fail", "Failed: too soon"}) {
    SCOPED_TRACE(code);
    const int month = MonthCount();
    Remember("newlastwash_20", "unchanged");
    EligibleLookup("1234567", ScriptedReply::Ok(json{{"code", code}}.dump()));
    RunFor(1);
    EXPECT_TRUE(Shown("informationscreen/thumbsdown"));
    EXPECT_TRUE(Shown("informationscreen/failservice"));
    EXPECT_TRUE(Shown("informationscreen/failmessage"));
    EXPECT_FALSE(Shown("informationscreen/thumbsup"));
    EXPECT_FALSE(Shown("informationscreen/Number"));
    EXPECT_EQ(Find("informationscreen/failmessage")->text(), Text("OTHERLIMIT"));
    EXPECT_EQ(Find("PlateNumber")->FieldText(), "");
    // Up to 6 s on screen, then the camera picture while the guard holds on.
    RunFor(4.5);
    // At 5.5 s after the entry the refusal is still up; at 7.5 s it is past its 6 s.
    EXPECT_TRUE(Shown("informationscreen"));
    RunFor(2);
    EXPECT_TRUE(OnCameraPicture());
    // The guard ends with the display: the next car can be recorded at once.
    EXPECT_FALSE(controller->_GiveServiceButton_working);
    EXPECT_FALSE(Shown("extrablackmask"));
    EXPECT_EQ(MonthCount(), month);
    EXPECT_EQ(WashLine(20), "unchanged");
  }
}

// A reply that cannot be read says nothing of whether the wash was recorded:
// it goes the way of a lost reply, and the retry sends the same recording,
// which the server answers with its first reply.
TEST_F(GiveServiceTest, AReplyThatCannotBeReadIsALostReplyAndTheRetrySendsTheSameRecording) {
  // Each reply fails in its own way: no JSON at all, JSON cut short, an array around the object,
  // an object without a code, a code that is a number, and a bare text. The fourth and fifth carry
  // a count of 3, which must not be taken for a recorded wash.
  const char* replies[] = {"<html>bad gateway</html>", R"({"status":"OK","code":[1,2,)", R"([{"code":"OK"}])",
                           R"({"currentservices":3})", R"({"code":7,"currentservices":3})", R"("OK")"};
  for (const char* reply : replies) {
    SCOPED_TRACE(reply);
    const int month = MonthCount();
    Remember("newlastwash_20", "unchanged");
    tp.http.Always("setservice.php", ScriptedReply::Ok(reply));
    EligibleLookup("1234567", ScriptedReply::Ok(reply));
    RunFor(1);
    ASSERT_TRUE(Shown("errorscreennetwork"));
    EXPECT_FALSE(Shown("informationscreen/thumbsdown"));
    EXPECT_FALSE(Shown("informationscreen/thumbsup"));
    // The guard stays on while the recording waits, so that no other recording comes between the
    // lost reply and the retry.
    EXPECT_TRUE(controller->_GiveServiceButton_working);
    EXPECT_EQ(MonthCount(), month);
    EXPECT_EQ(WashLine(20), "unchanged");
    const std::size_t sent = tp.http.CountSent("setservice.php");
    // A copy, because LastSent() gives the retry's request after the click and the two are
    // compared.
    const SentRequest first = *LastSent("setservice.php");
    tp.http.Always("setservice.php", ScriptedReply::Ok(kRecorded));
    ASSERT_TRUE(app->scene().Click(*Find("errorscreennetwork/retrynetwork")));
    RunFor(3);
    EXPECT_FALSE(Shown("errorscreennetwork"));
    ASSERT_EQ(tp.http.CountSent("setservice.php"), sent + 1);
    EXPECT_EQ(FieldsOf(*LastSent("setservice.php")), FieldsOf(first));
    EXPECT_TRUE(Shown("informationscreen/thumbsup"));
    EXPECT_NE(WashLine(20).find("1234567"), std::string::npos) << WashLine(20);
    EXPECT_EQ(MonthCount(), month + 1);
    RunFor(13);
    EXPECT_TRUE(OnCameraPicture());
    EXPECT_FALSE(controller->_GiveServiceButton_working);
  }
}

TEST_F(GiveServiceTest, ARecordedWashWithoutADateIsDatedNow) {
  EligibleLookup("1234567", ScriptedReply::Ok(R"({"code":"OK","currentservices":2})"));
  RunFor(3);
  const DateTime now = tp.clock.LocalNow();
  char day[16];
  std::snprintf(day, sizeof day, "%02d/%02d/%04d", now.Day(), now.Month(), now.Year());
  // rfind(day, 0) can match only at the start, so 0 means the line begins with the day. The time
  // of day is left out because the clock has moved on since the recording.
  EXPECT_EQ(WashLine(20).rfind(day, 0), 0u) << WashLine(20);
}

TEST_F(GiveServiceTest, TheNextCarAfterARefusedRecordingIsRecorded) {
  EligibleLookup("1234567", ScriptedReply::Ok(R"({"code":"FAIL_0011"})"));
  RunFor(6.5);
  ASSERT_TRUE(OnCameraPicture());
  EligibleLookup("7654321", ScriptedReply::Ok(kRecorded));
  RunFor(3);
  ASSERT_EQ(tp.http.CountSent("setservice.php"), 2u);
  EXPECT_EQ(LastSent("setservice.php")->Field("licenseplate"), "7654321");
  EXPECT_TRUE(Shown("informationscreen/thumbsup"));
  EXPECT_TRUE(Shown("informationscreen/Number"));
  EXPECT_EQ(Number(), HebrewSentence("2", "5"));
  EXPECT_EQ(WashLine(20).find("7654321") != std::string::npos, true) << WashLine(20);
}

TEST_F(GiveServiceTest, ARecordedWashSaysItsSentenceInEnglish) {
  UseEnglish();
  EligibleLookup("1234567", ScriptedReply::Ok(kRecorded));
  RunFor(3);
  const std::string service = cameracode::GetServiceString("2");
  const std::string period = controller->GetPeriodStringSpecial("4");
  // An empty name would be missing from both sides of the comparison below and let it pass.
  ASSERT_FALSE(service.empty());
  ASSERT_FALSE(period.empty());
  EXPECT_EQ(Number(), "<b>2</b> washes of type <b>" + service + "</b> left, <b>5</b> per <b>" + period + "</b>");
}

TEST_F(GiveServiceTest, TheRecentWashListShiftsInOneSave) {
  for (int i = 0; i <= 20; ++i) Remember((keys::kNewLastWashPrefix + std::to_string(i)).c_str(), "line " + std::to_string(i));
  const int saves = tp.settings.save_count;
  washline::StoreNewestWash("newest");
  EXPECT_EQ(tp.settings.save_count, saves + 1);
  // What a restart finds is the whole shift, never half of it.
  for (int i = 0; i < 20; ++i) EXPECT_EQ(WashLine(i), "line " + std::to_string(i + 1));
  EXPECT_EQ(WashLine(20), "newest");
  EXPECT_EQ(tp.settings.saved(), tp.settings.values());
}

TEST_F(GiveServiceTest, ANetworkFailureShowsTheNetworkScreenAndKeepsThePlate) {
  const int month = MonthCount();
  EligibleLookup("1234567", ScriptedReply::Refused());
  // The queued refusal answers the first request and this standing one covers later ones, so the
  // recording cannot succeed while the screen is checked.
  tp.http.Always("setservice.php", ScriptedReply::Refused());
  RunFor(3);
  EXPECT_TRUE(Shown("errorscreennetwork"));
  // A recorded wash or a refusal empties the field; a lost connection leaves the plate for another
  // try.
  EXPECT_EQ(Find("PlateNumber")->FieldText(), "1234567");
  // The recording waits for the retry or the skip, which the screen offers.
  EXPECT_TRUE(controller->_GiveServiceButton_working);
  EXPECT_TRUE(Shown("errorscreennetwork/skipnetwork"));
  EXPECT_TRUE(Shown("errorscreennetwork/retrynetwork"));
  EXPECT_FALSE(Shown("extrablackmask"));
  EXPECT_EQ(MonthCount(), month);
  EXPECT_EQ(WashLine(20), "");
}

// The wash may have been recorded although its reply was lost: the retry sends
// the same recording, and the server answers a repeat with its first reply.
TEST_F(GiveServiceTest, TheRetryAfterANetworkFailureSendsTheSameRecordingAgain) {
  for (const bool automatic : {false, true}) {
    SCOPED_TRACE(automatic ? "automatic recovery" : "retry button");
    const int month = MonthCount();
    // The body breaks off after "OK": a fragment that holds the right code must still be treated
    // as a lost reply.
    tp.http.Always("setservice.php", ScriptedReply::Truncated(R"({"code":"OK","curr)"));
    EligibleLookup("1234567", ScriptedReply::Truncated(R"({"code":"OK","curr)"));
    RunFor(3);
    ASSERT_TRUE(Shown("errorscreennetwork"));
    const std::size_t sent = tp.http.CountSent("setservice.php");
    const SentRequest first = *LastSent("setservice.php");
    tp.http.Always("setservice.php", ScriptedReply::Ok(kRecorded));
    if (automatic) {
      // Nothing is clicked in this round; within 6 s the app must repeat the request by itself.
      RunFor(6);
    } else {
      ASSERT_TRUE(app->scene().Click(*Find("errorscreennetwork/retrynetwork")));
      RunFor(1);
    }
    EXPECT_FALSE(Shown("errorscreennetwork"));
    ASSERT_EQ(tp.http.CountSent("setservice.php"), sent + 1);
    EXPECT_EQ(FieldsOf(*LastSent("setservice.php")), FieldsOf(first));
    RunFor(2.5);
    EXPECT_TRUE(Shown("informationscreen/thumbsup"));
    EXPECT_EQ(Number(), HebrewSentence("2", "5"));
    EXPECT_NE(WashLine(20).find("1234567"), std::string::npos) << WashLine(20);
    EXPECT_EQ(MonthCount(), month + 1);
    RunFor(13);
    EXPECT_TRUE(OnCameraPicture());
    EXPECT_FALSE(controller->_GiveServiceButton_working);
    // Still a single repeat after the display has closed, so neither way of retrying leaves a
    // second one behind.
    EXPECT_EQ(tp.http.CountSent("setservice.php"), sent + 1);
  }
}

TEST_F(GiveServiceTest, SkippingAfterANetworkFailureReturnsToTheCameraPictureWithThePlate) {
  tp.http.Always("setservice.php", ScriptedReply::Refused());
  // Refusing maint.txt as well keeps the automatic recovery from resending the recording before
  // the click on skip.
  tp.http.Always("maint.txt", ScriptedReply::Refused());  // the server stays away
  EligibleLookup("1234567", ScriptedReply::Refused());
  RunFor(3);
  ASSERT_TRUE(Shown("errorscreennetwork"));
  ASSERT_NE(NetworkSkip(), nullptr);
  ASSERT_TRUE(app->scene().Click(*NetworkSkip()));
  RunFor(0.5);
  EXPECT_FALSE(Shown("errorscreennetwork"));
  EXPECT_TRUE(OnCameraPicture());
  EXPECT_EQ(Find("PlateNumber")->FieldText(), "1234567");
  EXPECT_FALSE(controller->_GiveServiceButton_working);
  EXPECT_FALSE(Shown("extrablackmask"));
  // The kept plate can be sent again.
  RunFor(1);
  EXPECT_TRUE(Shown("GoButton"));
  // The skip belongs to a waiting recording only.
  controller->OnFailConnect();
  EXPECT_FALSE(NetworkSkip()->shown());
}

TEST_F(GiveServiceTest, TheSkipButtonEndsTheDisplayAndAllowsTheNextRecordingAtOnce) {
  EligibleLookup("1234567", ScriptedReply::Ok(kRecorded));
  RunFor(3);
  ASSERT_TRUE(Shown("informationscreen"));
  ASSERT_TRUE(app->scene().Click(*Find("informationscreen/skipbutton")));
  // The result is up at 3 s and could stay until about 14 s, so a return 0.2 s after the click
  // comes from the button and not from the timer.
  RunFor(0.2);
  EXPECT_TRUE(OnCameraPicture());
  EXPECT_FALSE(controller->_GiveServiceButton_working);
  EligibleLookup("7654321", ScriptedReply::Ok(kRecorded));
  RunFor(1);
  EXPECT_EQ(tp.http.CountSent("setservice.php"), 2u);
  EXPECT_EQ(LastSent("setservice.php")->Field("licenseplate"), "7654321");
}

TEST_F(GiveServiceTest, ASecondVehicleMadeEligibleWhileAResultIsShownIsRecordedWhenTheDisplayEnds) {
  EligibleLookup("1234567", ScriptedReply::Ok(kRecorded));
  RunFor(3);
  ASSERT_TRUE(controller->_GiveServiceButton_working);
  // A product number other than the fixture's 501 shows which lookup the later recording belongs
  // to.
  tp.http.Queue("getproducts.php", ScriptedReply::Ok(LookupReply({Product({{"productid", "777"}})})));
  tp.http.Queue("setservice.php", ScriptedReply::Ok(kRecorded));
  Find("PlateNumber")->SetFieldTextQuiet("7654321");
  controller->StartTask("GetVehiculeInformation", controller->GetVehiculeInformation());
  RunFor(1);
  // The second lookup has already replaced the controller's product, yet its recording is held
  // back by the guard.
  EXPECT_EQ(tp.http.CountSent("setservice.php"), 1u);
  EXPECT_EQ(controller->productid, "777");
  RunFor(13);  // the first display ends
  // The held recording goes out without another entry and must carry the second vehicle's plate
  // and product.
  ASSERT_EQ(tp.http.CountSent("setservice.php"), 2u);
  EXPECT_EQ(LastSent("setservice.php")->Field("licenseplate"), "7654321");
  EXPECT_EQ(LastSent("setservice.php")->Field("productid"), "777");
  RunFor(2.5);
  EXPECT_TRUE(Shown("informationscreen/thumbsup"));
  EXPECT_NE(WashLine(20).find("7654321"), std::string::npos) << WashLine(20);
  EXPECT_NE(WashLine(19).find("1234567"), std::string::npos) << WashLine(19);
}

TEST_F(GiveServiceTest, ARefusalAfterARecordingStillShowsItsReason) {
  EligibleLookup("1234567", ScriptedReply::Ok(kRecorded));
  RunFor(16);
  ASSERT_FALSE(controller->_GiveServiceButton_working);
  // The last wash is about a minute before the test's time, which is too soon. The lookup itself
  // refuses, so no reply for setservice.php is scripted.
  tp.http.Queue("getproducts.php", ScriptedReply::Ok(LookupReply({Product({{"lastdate", "2026-03-15 09:59:00"}})})));
  TypeAndGo("1234567");
  RunFor(1);
  EXPECT_TRUE(Shown("informationscreen/thumbsdown"));
  EXPECT_TRUE(Shown("informationscreen/failmessage"));
  EXPECT_EQ(Find("informationscreen/failmessage")->text(), Text("MINTIMELIMIT"));
}

TEST_F(GiveServiceTest, ALookupRefusalEndsAfterTenSecondsOrAtTheSkip) {
  for (const bool skip : {false, true}) {
    SCOPED_TRACE(skip ? "skipped" : "timed");
    // 5 washes used of 5 leave none, so the lookup refuses and no recording may follow.
    tp.http.Queue("getproducts.php", ScriptedReply::Ok(LookupReply({Product({{"currentservices", "5"}})})));
    TypeAndGo("1234567");
    RunFor(1);
    ASSERT_TRUE(Shown("informationscreen/thumbsdown"));
    EXPECT_EQ(Find("informationscreen/CompanyName")->label.color, (Rgba{255, 255, 255, 255}));
    EXPECT_FALSE(Shown("cheatcodeButton"));
    if (skip) {
      controller->SkipDisplayScreen();
      RunFor(0.2);
      EXPECT_TRUE(OnCameraPicture());
    } else {
      // 1 + 8.5 = 9.5 s is within the ten seconds, and one second more is beyond them.
      RunFor(8.5);
      EXPECT_TRUE(Shown("informationscreen"));
      RunFor(1);
      EXPECT_TRUE(OnCameraPicture());
    }
    // A FailReset task still running after a skip could close a screen that came up later.
    EXPECT_FALSE(controller->IsTaskRunning("FailReset"));
    EXPECT_EQ(tp.http.CountSent("setservice.php"), 0u);
  }
}

TEST_F(GiveServiceTest, AStoredReplayOfTheLastTenMinutesIsUsedInsteadOfARequest) {
  struct Case {
    const char* name;
    double minutes_ago;
    const char* plate;
    bool replayed;
    const char* time_text = nullptr;  // the stored time when it is not `minutes_ago` written out
  };
  // Only the first case has both the right plate and a time within ten minutes; each other case
  // breaks one of the two. "inf" can parse as a number, so being readable as one is not enough.
  for (const Case& c : {Case{"5 minutes ago", 5, "1234567", true}, Case{"11 minutes ago", 11, "1234567", false},
                        Case{"another plate", 5, "9999999", false}, Case{"an unreadable time", 0, "1234567", false, "soon"},
                        Case{"an infinite time", 0, "1234567", false, "inf"}}) {
    SCOPED_TRACE(c.name);
    Remember("5minplate", c.plate);
    // The time is stored as a day number with a fraction: 5 minutes are 5 / 1440, about 0.003472
    // of a day. std::to_string keeps six decimals, steps of under 0.1 s, so both timed cases stay
    // clear of the ten-minute limit.
    Remember("5mintime", c.time_text ? std::string(c.time_text)
                                     : std::to_string(SecondsAfter(tp.clock.LocalNow(), -60 * c.minutes_ago).ToOADate()));
    // The stored count is 4 and the server's is 3, so productnrservices tells which of the two
    // replies was used.
    Remember("5mintext", R"({"code":"OK","currentservices":4,"date":"2026-03-15 09:58:00"})");
    const std::size_t before = tp.http.CountSent("setservice.php");
    EligibleLookup("1234567", ScriptedReply::Ok(kRecorded));
    RunFor(3);
    EXPECT_EQ(tp.http.CountSent("setservice.php"), before + (c.replayed ? 0 : 1));
    EXPECT_EQ(controller->productnrservices, c.replayed ? "4" : "3");
    RunFor(13);  // an unused recording reply stays queued for the next case, which sends one like it
  }
}

TEST_F(GiveServiceTest, LeavingThePurchaseScreenClosesOnlyIt) {
  // With both screens open, one press must close only the purchase screen and leave the result and
  // its flag alone.
  Find("buyselect")->SetShown(true);
  Find("informationscreen")->SetShown(true);
  controller->validservicebutton = true;
  controller->QuitButton();
  EXPECT_FALSE(Find("buyselect")->shown());
  EXPECT_TRUE(Find("informationscreen")->shown());
  EXPECT_TRUE(controller->validservicebutton);
  // With the purchase screen gone, the same call now closes the information screen and clears the
  // flag and the selection.
  controller->QuitButton();
  EXPECT_FALSE(Find("informationscreen")->shown());
  EXPECT_FALSE(controller->validservicebutton);
  EXPECT_EQ(controller->selected_vehicule, 0);
}

TEST_F(GiveServiceTest, TheWashStationCountFillsTheFleetMenuLine) {
  SceneObject* text2 = Find("topmenu_fleet/line4beta/Text2");
  tp.http.Queue("stats.php", ScriptedReply::Ok(R"({"code":"OK","nrcarwashes":17})"));
  controller->StartTask("GetCarWashes", controller->GetCarWashes());
  RunFor(0.5);
  // The number is joined to the words in logical order and the whole line is turned afterwards;
  // turning the words alone would put the number on the wrong side.
  EXPECT_EQ(text2->text(), flipfont::Reverse("תחנות רחיצה 17", nullptr, true));
  EXPECT_EQ(Find("topmenu_fleet/line4beta/Text")->text(),
            flipfont::Reverse("כנס למפה לראות איפה השטיפות שלנו, אנו עובדים עם:", nullptr, true));
  EXPECT_EQ(FieldNames(*LastSent("stats.php")), (std::vector<std::string>{"finger", "command"}));
  EXPECT_EQ(LastSent("stats.php")->Field("command"), "stats");
  // A refused connection, a count that is no number and an array instead of an object must each
  // leave the 17 of the first reply in place.
  for (ScriptedReply reply : {ScriptedReply::Refused(), ScriptedReply::Ok(R"({"code":"OK","nrcarwashes":"many"})"),
                              ScriptedReply::Ok("[]")}) {
    tp.http.Always("stats.php", reply);
    controller->StartTask("GetCarWashes", controller->GetCarWashes());
    RunFor(2);
    EXPECT_EQ(text2->text(), flipfont::Reverse("תחנות רחיצה 17", nullptr, true));
  }
}

// The parts go out as day/month/year, a space, then the time. Missing parts stay empty while the
// separators remain: a date without a time ends in a space, and an empty text gives "// ".
TEST(WashLineTest, TheDateIsWrittenDayFirst) {
  EXPECT_EQ(washline::DataInversed("2023-11-09 08:05:00"), "09/11/2023 08:05:00");
  EXPECT_EQ(washline::DataInversed("2023-11-09"), "09/11/2023 ");
  EXPECT_EQ(washline::DataInversed(""), "// ");
}

}  // namespace
}  // namespace zw
