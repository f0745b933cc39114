// The short account of a headless run ("account" in a script): who is
// logged in, the plate read, the verdict and the washes left, in logical
// order, a line each.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "foundation/localization.h"
#include "shell/headless_account.h"
#include "shell/headless_script.h"
#include "wash_station_fixture.h"

namespace zw {
namespace {

// Runs the whole station against scripted server replies and compares the text WriteAccount makes
// from the scene. A test starts the app, scripts the lookup reply and, where a wash is to be
// recorded, the recording reply, then brings in a plate by camera or by typing. Frames then run in
// simulated time until the verdict is there, and only then is the account taken. Replies must be
// scripted before the plate comes in, because the requests follow from it.
class HeadlessAccountTest : public testing::WashStationTest {
 protected:
  // Reads the scene as it stands at the call, so the text changes as frames run.
  std::string Account() {
    std::ostringstream out;
    WriteAccount(app->scene(), out);
    return out.str();
  }
  // The account after a photographed gift plate with these counts is looked up.
  std::string GiftAccount(const char* current, const char* max, const char* lastdate = "2026-03-01 10:00:00") {
    // The helper returns a string, so the ASSERT macros, which need a void function, cannot guard
    // the login here.
    StartLoggedIn("type1");
    tp.http.Always("getproducts.php",
                   ScriptedReply::Ok(testing::LookupReply(
                       {testing::Product({{"platetype", "gift"}, {"currentservices", current}, {"maxservices", max}, {"lastdate", lastdate}})})));
    // Scripted for allowed and refused gifts alike, so the verdict depends only on the counts and
    // date given.
    tp.http.Always("setservice.php", ScriptedReply::Ok(R"({"code":"OK","currentservices":"1","gift":true})"));
    PhotographedPlate("1234567");
    RunFor(3);
    return Account();
  }
};

TEST_F(HeadlessAccountTest, BeforeTheLoginItSaysTheLoginScreenIsUp) {
  StartApp();
  EXPECT_EQ(Account(), "Not logged in: the login screen is up.\nNo plate was looked up yet.\n");
}

// The washes left of a recorded wash are the recording's reply (the lookup
// counted one wash fewer), as the information screen shows them, from the
// moment the recording is shown.
TEST_F(HeadlessAccountTest, APhotographedPlateThatMayBeWashedIsToldInFourLines) {
  ASSERT_NO_FATAL_FAILURE(StartLoggedIn("type1"));
  tp.http.Always("getproducts.php", ScriptedReply::Ok(testing::LookupReply({testing::Product()})));
  tp.http.Always("setservice.php", ScriptedReply::Ok(R"({"code":"OK","currentservices":"2"})"));
  PhotographedPlate("1234567");
  RunFor(1);
  const std::string told =
      "Logged in as station (Shine).\n"
      "The server read the plate 1234567 from the camera's picture.\n"
      "It belongs to Acme Fleet.\n"
      "Verdict: the wash is allowed and recorded.\n"
      "Washes left: 3 of 5.\n";
  EXPECT_EQ(Account(), told);
  RunFor(2);
  ASSERT_TRUE(Shown("informationscreen/Number"));
  EXPECT_NE(Find("informationscreen/Number")->text().find("<b>3</b>"), std::string::npos)
      << Find("informationscreen/Number")->text();
  EXPECT_EQ(Account(), told);
}

// After a recording whose reply was lost or unreadable and whose retry the
// server answered, the washes left are the server's count, not the lookup's.
TEST_F(HeadlessAccountTest, AfterARecordingRetriedTheWashesLeftAreTheServers) {
  const struct {
    const char* what;
    ScriptedReply first;
  } cases[] = {
      {"lost", ScriptedReply::Refused()},
      {"unreadable", ScriptedReply::Ok("<html>")},
  };
  ASSERT_NO_FATAL_FAILURE(StartLoggedIn("type1"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    tp.http.Always("getproducts.php", ScriptedReply::Ok(testing::LookupReply({testing::Product()})));
    tp.http.Always("setservice.php", c.first);
    tp.http.Always("maint.txt", ScriptedReply::Refused());  // no automatic recovery meanwhile
    PhotographedPlate("1234567");
    RunFor(3);
    ASSERT_TRUE(Shown("errorscreennetwork"));
    tp.http.Always("setservice.php", ScriptedReply::Ok(R"({"code":"OK","currentservices":"4"})"));
    tp.http.Always("maint.txt", ScriptedReply::Ok("ok"));
    ASSERT_TRUE(app->scene().Click(*Find("errorscreennetwork/retrynetwork")));
    RunFor(1);
    const std::string said = Account();
    EXPECT_NE(said.find("Verdict: the wash is allowed and recorded.\nWashes left: 1 of 5.\n"), std::string::npos)
        << said;
    RunFor(30);
  }
}

TEST_F(HeadlessAccountTest, ARefusalSaysItsReasonInLogicalOrder) {
  ASSERT_NO_FATAL_FAILURE(StartLoggedIn("type1"));
  // Five washes used of five leaves 5 - 5 = 0, which gives both the "5/5" and the "0 of 5" below.
  tp.http.Always("getproducts.php",
                 ScriptedReply::Ok(testing::LookupReply({testing::Product({{"currentservices", "5"}})})));
  TypeAndGo("1234567");
  RunFor(1);
  const std::string said = Account();
  EXPECT_NE(said.find("The plate typed: 1234567.\n"), std::string::npos) << said;
  // GetTextWithKeyOnly keeps the logical order. GetTextWithKey would reverse Hebrew for display
  // and the search would miss.
  EXPECT_NE(said.find("Verdict: refused: 5/5 " + localization::GetTextWithKeyOnly("OTHERLIMIT") + ".\n"),
            std::string::npos)
      << said;
  EXPECT_NE(said.find("Washes left: 0 of 5.\n"), std::string::npos) << said;
}

TEST_F(HeadlessAccountTest, AWashTooSoonIsRefusedInOneSentenceWithOnePeriod) {
  ASSERT_NO_FATAL_FAILURE(StartLoggedIn("type1"));
  // One minute before the test clock's 10:00.
  tp.http.Always("getproducts.php",
                 ScriptedReply::Ok(testing::LookupReply({testing::Product({{"lastdate", "2026-03-15 09:59:00"}})})));
  TypeAndGo("1234567");
  RunFor(1);
  const std::string said = Account();
  // The table's text may end in periods of its own. They are cut so that exactly one can be put
  // back.
  std::string reason = localization::GetTextWithKeyOnly("MINTIMELIMIT");
  while (!reason.empty() && reason.back() == '.') reason.pop_back();
  EXPECT_NE(said.find("Verdict: refused: " + reason + ".\n"), std::string::npos) << said;
  EXPECT_EQ(said.find(".."), std::string::npos) << said;
}

// The screen's count for a gift: one wash while it is there, none once used.
TEST_F(HeadlessAccountTest, AGiftUsedSaysItIsTheGiftsWashAndNoneLeft) {
  // The counts 3 of 3 would refuse an ordinary plate, but a gift is still allowed.
  const std::string said = GiftAccount("3", "3");
  EXPECT_NE(said.find("Verdict: the wash is allowed and recorded.\n"), std::string::npos) << said;
  // Searched as one string, so the two lines must also be neighbours.
  EXPECT_NE(said.find("It is a gift: the wash is the gift's.\nWashes left: 0 of 0.\n"), std::string::npos) << said;
}

TEST_F(HeadlessAccountTest, AGiftRefusedIsNotCalledTheGiftsWashAndKeepsItsOneWash) {
  // Same counts as in the test above, so the refusal can come only from the date.
  const std::string said = GiftAccount("3", "3", "2026-03-15 09:59:00");  // washed a minute ago
  EXPECT_NE(said.find("Verdict: refused"), std::string::npos) << said;
  EXPECT_EQ(said.find("It is a gift"), std::string::npos) << said;
  EXPECT_NE(said.find("Washes left: 1 of 1.\n"), std::string::npos) << said;
}

// Returning to the camera picture clears the plate field, which marks the
// input as typed; the account still tells how the looked-up plate came.
TEST_F(HeadlessAccountTest, APhotographedPlateIsStillToldAsReadAfterTheScreenReturns) {
  ASSERT_NO_FATAL_FAILURE(StartLoggedIn("type1"));
  tp.http.Always("getproducts.php", ScriptedReply::Ok(testing::LookupReply({testing::Product()})));
  tp.http.Always("setservice.php", ScriptedReply::Ok(R"({"code":"OK"})"));
  PhotographedPlate("1234567");
  // Long enough for the verdict to pass and the camera picture to return.
  RunFor(30);
  const std::string said = Account();
  EXPECT_NE(said.find("The server read the plate 1234567 from the camera's picture.\n"), std::string::npos) << said;
}

TEST_F(HeadlessAccountTest, TheScriptVerbPrintsTheAccountInPlaceOfTheTree) {
  StartApp();
  std::vector<std::string> errors;
  const auto commands = ParseScript("account\n", errors);
  ASSERT_TRUE(errors.empty()) << errors.front();
  // The runner moves the app on through these callbacks and reads simulated time, so nothing
  // really waits.
  ScriptRunner runner(*app, [this] { Frame(); }, [this] { return tp.clock.Seconds(); },
                      [](const std::string&) { return false; });
  std::ostringstream out, err;
  ASSERT_TRUE(runner.Run(commands, out, err)) << err.str();
  // No frame runs between the two, so both describe the same scene.
  EXPECT_EQ(out.str(), Account());
  EXPECT_EQ(out.str().find("[panel]"), std::string::npos);  // no tree
}

}  // namespace
}  // namespace zw
