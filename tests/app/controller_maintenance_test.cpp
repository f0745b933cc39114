// The maintenance watch, the automatic recovery of the network error screen
// and the server clock, against a scripted server.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controller_fixture.h"
#include "foundation/localization.h"
#include "shell/persistent_keys.h"
#include "platform/testing/scripted_http.h"

namespace zw {
namespace {

// Counts requests to the scripted server over stretches of virtual time to show when the
// controller polls and when it stops. The maintenance watch reads maint.txt at the start and every
// 30 seconds while its screen is up; the recovery of the network error screen reads the same
// address every five seconds. Because they share it, many tests take a count first and compare
// later ones with it. Replies to Always can be replaced in the middle of a test, which is how a
// server goes down or comes back, and a queued reply goes before them.
class ControllerMaintenanceTest : public testing::ControllerTest {
 protected:
  // The server clock answers unless a test says otherwise, so that no
  // network error screen (and its automatic retry) joins in.
  ControllerMaintenanceTest() {
    tp.http.Always("datetime.php", ScriptedReply::Ok(R"({"code":"OK","time":"2026-12-23 10:00:00"})"));
  }
  const SentRequest* LastSent(std::string_view url_part) {
    for (auto it = tp.http.sent().rbegin(); it != tp.http.sent().rend(); ++it) {
      if (it->params.url.find(url_part) != std::string::npos) return &*it;
    }
    return nullptr;
  }
  // Returns the matching requests in the order sent, so a count taken earlier is the index of the
  // first request after it. The pointers lead into the live list, so tests call this again after
  // running more frames.
  std::vector<const SentRequest*> SentTo(std::string_view url_part) {
    std::vector<const SentRequest*> found;
    for (const SentRequest& r : tp.http.sent()) {
      if (r.params.url.find(url_part) != std::string::npos) found.push_back(&r);
    }
    return found;
  }
};

TEST_F(ControllerMaintenanceTest, TheWordMaintenanceShowsTheScreenUntilAReadWithoutIt) {
  tp.http.Queue("maint.txt", ScriptedReply::Ok("under maintenance until 10:00"));
  tp.http.Queue("maint.txt", ScriptedReply::Ok("under maintenance until 10:00"));
  // Used from the third read on. The reads fall at about 0, 30 and 60 s, so the screen stays
  // through two of them and goes with the third.
  tp.http.Always("maint.txt", ScriptedReply::Ok("all fine"));
  StartApp();
  RunFor(0.5);
  EXPECT_TRUE(Shown("maintenance"));
  EXPECT_EQ(tp.http.CountSent("maint.txt"), 1u);
  RunFor(30);
  EXPECT_EQ(tp.http.CountSent("maint.txt"), 2u);
  EXPECT_TRUE(Shown("maintenance"));
  RunFor(30);
  EXPECT_EQ(tp.http.CountSent("maint.txt"), 3u);
  EXPECT_FALSE(Shown("maintenance"));
  // Covers two periods of 30 seconds, so a watch still running would have sent at least one more
  // read.
  RunFor(61);
  EXPECT_EQ(tp.http.CountSent("maint.txt"), 3u);  // the polling ended
  EXPECT_EQ(LastSent("maint.txt")->params.method, HttpMethod::Get);
}

// The maintenance screen has no button: while it is up, an unreachable
// server only delays the next read by 30 seconds, until one says it is over.
TEST_F(ControllerMaintenanceTest, TheWatchGoesOnThroughNetworkErrorsWhileTheScreenIsUp) {
  tp.http.Queue("maint.txt", ScriptedReply::Ok("under maintenance"));
  tp.http.Always("maint.txt", ScriptedReply::Refused());
  StartApp();
  RunFor(0.5);
  ASSERT_TRUE(Shown("maintenance"));
  // Long because each refused read uses up its repeated attempts before the 30-second wait begins.
  RunFor(600);
  const std::size_t during_outage = tp.http.CountSent("maint.txt");
  RunFor(600);
  EXPECT_GT(tp.http.CountSent("maint.txt"), during_outage);  // still asking
  EXPECT_TRUE(Shown("maintenance"));
  EXPECT_FALSE(Shown("errorscreennetwork"));  // the watch fails silently
  tp.http.Always("maint.txt", ScriptedReply::Ok("all fine"));
  // Leaves room for the attempts and the wait already under way when the server comes back.
  RunFor(200);
  EXPECT_FALSE(Shown("maintenance"));
  const std::size_t after = tp.http.CountSent("maint.txt");
  RunFor(61);
  EXPECT_EQ(tp.http.CountSent("maint.txt"), after);  // the polling ended with the screen
}

TEST_F(ControllerMaintenanceTest, ANetworkErrorOutsideMaintenanceStartsNoPolling) {
  tp.http.Always("maint.txt", ScriptedReply::Refused());
  StartApp();
  // Lets the read of the start run out of attempts. The equally long run that follows would then
  // reveal any polling.
  RunFor(300);
  const std::size_t after = tp.http.CountSent("maint.txt");
  RunFor(300);
  EXPECT_EQ(tp.http.CountSent("maint.txt"), after);
  EXPECT_FALSE(Shown("maintenance"));
}

TEST_F(ControllerMaintenanceTest, ACapitalMAloneIsNotMaintenance) {
  // The search is case-sensitive: the word with a capital does not contain the lower-case one that
  // shows the screen.
  tp.http.Always("maint.txt", ScriptedReply::Ok("Maintenance"));
  StartApp();
  RunFor(1);
  EXPECT_FALSE(Shown("maintenance"));
}

TEST_F(ControllerMaintenanceTest, TwoRestartsInOneFrameLeaveOneRead) {
  // Ten frames per answer keep a read open long enough to be given up by the next restart.
  tp.http.Always("maint.txt", ScriptedReply::Ok("ok").AfterFrames(10));
  StartApp();
  RunFor(1);
  const std::size_t before = tp.http.CountSent("maint.txt");
  controller->StartGetMaintenance();
  controller->StartGetMaintenance();
  Frame();  // the read given up is cancelled in the next frame
  // The read left is that of the second restart. Two here would mean that the first was abandoned
  // without being cancelled.
  EXPECT_EQ(tp.http.InFlight(), 1u);
  RunFor(1);
  EXPECT_EQ(tp.http.CountSent("maint.txt"), before + 2);  // each restart sent, the first one cancelled
  EXPECT_EQ(tp.http.InFlight(), 0u);
}

TEST_F(ControllerMaintenanceTest, TheRecoveryTriesEveryFiveSecondsAndStopsAtTheFirstAnswer) {
  tp.http.Always("maint.txt", ScriptedReply::Refused());
  tp.http.Always("authenticate.php", ScriptedReply::Ok("ERROR incorrect password"));
  Remember(keys::kLogin, "station");
  Remember(keys::kPassword, "pw");
  StartApp();
  RunFor(200);  // the start-up reads fail
  const std::size_t start = tp.http.CountSent("maint.txt");
  controller->OnFailConnect();
  // Just past the first step of five seconds.
  RunFor(5.1);
  EXPECT_GT(tp.http.CountSent("maint.txt"), start);
  tp.http.Always("maint.txt", ScriptedReply::Ok("fine"));
  RunFor(300);
  EXPECT_FALSE(Shown("errorscreennetwork"));  // the retry hid it and logged in again
  EXPECT_GE(tp.http.CountSent("authenticate.php"), 1u);
  const std::size_t after = tp.http.CountSent("maint.txt");
  // Six steps of the recovery would fit in here, so an unchanged count shows that it has ended.
  RunFor(30);
  EXPECT_EQ(tp.http.CountSent("maint.txt"), after);
}

TEST_F(ControllerMaintenanceTest, TheRecoveryWorksWhateverPlateWasLastCleared) {
  tp.http.Always("maint.txt", ScriptedReply::Ok("fine"));
  StartApp();
  RunFor(1);
  // Every cleared plate lands in this label, so after one wash it is never empty.
  controller->ui.giftplatenumber_validation->SetText("1234567");
  controller->OnFailConnect();
  RunFor(10);
  EXPECT_FALSE(Shown("errorscreennetwork"));
}

TEST_F(ControllerMaintenanceTest, TheRecoveryKeepsItsFiveSecondRhythmWhileTheServerSaysMaintenance) {
  tp.http.Always("maint.txt", ScriptedReply::Ok("maintenance"));
  StartApp();
  RunFor(1);
  controller->OnFailConnect();
  const std::size_t start = tp.http.CountSent("maint.txt");
  // The steps fall at 5, 10, 15, 20 and 25 s, so 26 s hold five of them; with two reads each that
  // makes the ten expected below. The watch may add its own, hence a lower bound and not an exact
  // count.
  RunFor(26);
  EXPECT_TRUE(Shown("errorscreennetwork"));
  // Five tries of the recovery (each with the retry's own read), and the watch's read at 30 s at most.
  EXPECT_GE(tp.http.CountSent("maint.txt"), start + 10);
  tp.http.Always("maint.txt", ScriptedReply::Ok("fine"));
  RunFor(6);
  EXPECT_FALSE(Shown("errorscreennetwork"));
}

TEST_F(ControllerMaintenanceTest, AFreshInstallStartedWhileTheServerIsDownNeverReportsALoginNobodyTyped) {
  tp.http.Always("datetime.php", ScriptedReply::Refused());
  tp.http.Always("maint.txt", ScriptedReply::Refused());
  StartApp();
  // Gives the refused clock request time to use up its attempts, which is what brings up the
  // network error screen.
  RunFor(120);
  ASSERT_TRUE(Shown("errorscreennetwork"));
  tp.http.Always("datetime.php", ScriptedReply::Ok(R"({"code":"OK","time":"2026-12-23 10:00:00"})"));
  tp.http.Always("maint.txt", ScriptedReply::Ok("fine"));
  tp.http.Always("authenticate.php", ScriptedReply::Ok("ERROR incorrect usename"));
  bool wrong_login_said = false;
  // Looks at the label in each of the 1200 frames, 20 seconds, because a login message lasts only
  // five seconds and would be gone by the end. An empty label is not counted, even if the text
  // were missing.
  for (int frame = 0; frame < 60 * 20; ++frame) {
    Frame();
    const std::string said = Find("loginerror")->text();
    wrong_login_said = wrong_login_said || (!said.empty() && said == localization::GetTextWithKey("WRONG_LOGIN"));
  }
  EXPECT_FALSE(wrong_login_said);
  // Nothing is remembered on a fresh install, so the recovery has no login to send and must not
  // try an empty one.
  EXPECT_EQ(tp.http.CountSent("authenticate.php"), 0u);
  EXPECT_FALSE(Shown("errorscreennetwork"));
  EXPECT_TRUE(Shown("loginscreen"));
}

TEST_F(ControllerMaintenanceTest, TheRetryButtonHidesTheScreenOnlyOutsideMaintenance) {
  tp.http.Always("maint.txt", ScriptedReply::Ok("maintenance"));
  tp.http.Always("authenticate.php", ScriptedReply::Ok("ERROR incorrect password"));  // the login after the retry
  StartApp();
  RunFor(1);
  controller->OnFailConnect();
  app->scene().Click(*Find("retrynetwork"));
  // One second stays below the recovery's five-second step, so what is seen here is the work of
  // the button alone. The same holds for the second press, two seconds in all.
  RunFor(1);
  EXPECT_TRUE(Shown("errorscreennetwork"));
  tp.http.Always("maint.txt", ScriptedReply::Ok("ok"));
  app->scene().Click(*Find("retrynetwork"));
  RunFor(1);
  EXPECT_FALSE(Shown("errorscreennetwork"));
}

TEST_F(ControllerMaintenanceTest, TheServerClockSetsTheTimeAndTheDateFields) {
  tp.http.Queue("datetime.php", ScriptedReply::Ok(R"({"code":"OK","time":"2027-02-03 08:09:10"})"));
  StartApp();
  RunFor(0.5);
  EXPECT_TRUE(controller->waitgetdatetime);
  EXPECT_EQ(controller->currenttime, *DateTime::FromParts(2027, 2, 3, 8, 9, 10));
  // The fields show plain numbers, so the 03 and 02 of the reply lose their leading zeros.
  EXPECT_EQ(Find("day")->FieldText(), "3");
  EXPECT_EQ(Find("month")->FieldText(), "2");
  EXPECT_EQ(Find("year")->FieldText(), "2027");
  EXPECT_EQ(LastSent("datetime.php")->Field("command"), "gettime");
  EXPECT_FALSE(LastSent("datetime.php")->HasField("finger"));
}

TEST_F(ControllerMaintenanceTest, AnUnreadableOrFailedClockKeepsTheDeviceTimeAndStillEnds) {
  // Three answers that arrive but give no time: no JSON at all, a text that is no date, and a
  // number in place of a text.
  for (const ScriptedReply& reply : {ScriptedReply::Ok("not json"), ScriptedReply::Ok(R"({"time":"soon"})"),
                                     ScriptedReply::Ok(R"({"time":5})")}) {
    tp.http.Queue("datetime.php", reply);
    StartApp();
    const DateTime device = tp.clock.LocalNow();
    RunFor(0.5);
    EXPECT_TRUE(controller->waitgetdatetime);
    EXPECT_EQ(controller->currenttime, device);
    EXPECT_FALSE(Shown("errorscreennetwork"));
    app.reset();
  }
  tp.http.Always("datetime.php", ScriptedReply::Refused());
  StartApp();
  RunFor(200);
  // Set after a failure too, so it says that the request is over and not that the time was read.
  EXPECT_TRUE(controller->waitgetdatetime);
  // Only an unreachable server brings up this screen; the unreadable answers above did not.
  EXPECT_TRUE(Shown("errorscreennetwork"));
}

TEST_F(ControllerMaintenanceTest, SettingTheDateSendsTheFieldsUnchangedThenReadsTheClockAgain) {
  tp.http.Always("datetime.php", ScriptedReply::Ok(R"({"code":"OK","time":"2026-03-03 10:00:00"})"));
  StartApp();
  RunFor(0.5);
  // There is no 31 February, so finding it in the request shows that the application neither
  // corrects nor refuses the date.
  Find("day")->SetFieldTextQuiet("31");
  Find("month")->SetFieldTextQuiet("2");
  Find("year")->SetFieldTextQuiet("2026");
  const std::size_t before = tp.http.CountSent("datetime.php");
  controller->UpdateDateTime();
  RunFor(0.5);
  auto sent = SentTo("datetime.php");
  // One call sends two requests: the new date, then a fresh read of the clock.
  ASSERT_EQ(sent.size(), before + 2);
  const SentRequest& set = *sent[before];
  EXPECT_EQ(set.Field("command"), "set");
  EXPECT_EQ(set.Field("day"), "31");
  EXPECT_EQ(set.Field("month"), "2");
  EXPECT_EQ(set.Field("year"), "2026");
  EXPECT_EQ(sent[before + 1]->Field("command"), "gettime");
  // Counted on from 28 February 2026, day 31 is 3 March, the date in the scripted reply, and it
  // replaces what was typed.
  EXPECT_EQ(Find("day")->FieldText(), "3");  // what the server then reports

  controller->ResetDateTime();
  RunFor(0.5);
  sent = SentTo("datetime.php");
  // The reset works in the same pair of steps, so the total grows by two more.
  ASSERT_EQ(sent.size(), before + 4);
  EXPECT_EQ(sent[before + 2]->Field("command"), "reset");
}

}  // namespace
}  // namespace zw
