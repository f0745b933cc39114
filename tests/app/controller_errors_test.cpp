// The error banner, the network error screen and the confirmation popup.
#include <gtest/gtest.h>

#include <string>

#include "controller_fixture.h"
#include "foundation/devicelog.h"
#include "foundation/localization.h"
#include "shell/persistent_keys.h"

namespace zw {
namespace {

// Each test starts the application on the shipped screen and moves the virtual clock with RunFor.
// The times in the checks lie a little before and after the moment something should change, so a
// shifted delay fails on one side or the other.
class ControllerErrorsTest : public testing::ControllerTest {
 protected:
  void SetUp() override { StartApp(); }
  std::string Banner() { return Find("errormessage")->text(); }
  bool BannerShown() { return Shown("errormessagebg"); }
  // The file name comes from the clock at the time of the call. A log that cannot be read gives no
  // text, so a search in it fails the test instead of stopping it.
  std::string DeviceLog() {
    std::string text;
    return tp.files.Read(devicelog::FileNameFor(tp.clock.LocalNow()), text) ? text : "";
  }
};

// The checks fall at 0.9, 1.1, 2.1, 5.9 and 6.1 seconds after ShowError. The banner appears
// between the first two and goes between the last two, while pictureunderpressure is still set at
// 1.1 and cleared by 2.1.
TEST_F(ControllerErrorsTest, TheBannerShowsFromTheFirstToTheSixthSecond) {
  controller->pictureunderpressure = true;
  controller->ShowError("boom", tag::kLookupNetwork);
  RunFor(0.9);
  EXPECT_FALSE(BannerShown());
  RunFor(0.2);
  EXPECT_TRUE(BannerShown());
  EXPECT_EQ(Banner(), "boom");
  EXPECT_TRUE(controller->pictureunderpressure);
  RunFor(1.0);
  EXPECT_FALSE(controller->pictureunderpressure);
  RunFor(3.8);
  EXPECT_TRUE(BannerShown());
  RunFor(0.2);
  EXPECT_FALSE(BannerShown());
  EXPECT_EQ(Banner(), "");
  // The log entry joins the message and its tag with nothing between them, so the expected text is
  // built the same way.
  EXPECT_NE(DeviceLog().find("DisplayError:boom" + std::string(tag::kLookupNetwork.tag)), std::string::npos);
}

// The timing is that of a message with text: background up at 1.1 seconds, guard cleared by 2.1.
// Code that waits on the guard is therefore not left blocked by an error that has nothing to say.
TEST_F(ControllerErrorsTest, AnEmptyMessageStillShowsTheBackgroundAndClearsThePhotoGuard) {
  controller->pictureunderpressure = true;
  controller->ShowError("", tag::kPhotoWaitEmpty);
  RunFor(1.1);
  EXPECT_TRUE(BannerShown());
  RunFor(1.0);
  EXPECT_FALSE(controller->pictureunderpressure);
}

TEST_F(ControllerErrorsTest, OverlappingMessagesShareTheLabelAndTheFirstToEndClearsIt) {
  // The first message would run from 1 to 6 seconds and the second, asked for at 2, from 3 to 8.
  // At 3.1 the label holds the second; at 6.1 the end of the first display has cleared it, about
  // two seconds early.
  controller->ShowError("first", tag::kDeleteRefused);
  RunFor(2.0);
  controller->ShowError("second", tag::kPlateCheckNetwork);
  RunFor(1.1);
  EXPECT_EQ(Banner(), "second");
  RunFor(3.0);  // the first display reaches its end at 6 s
  EXPECT_EQ(Banner(), "");
  EXPECT_FALSE(BannerShown());
}

TEST_F(ControllerErrorsTest, HidingInTheFirstSecondKeepsTheMessageFromAppearing) {
  controller->ShowError("never", tag::kNoPlateRead);
  // Half a second is before the banner's first appearance at one second. The run then goes on to
  // 3.5 seconds, so a display that was merely postponed would be noticed.
  RunFor(0.5);
  controller->HideError();
  RunFor(3.0);
  EXPECT_FALSE(BannerShown());
  EXPECT_EQ(Banner(), "");
}

TEST_F(ControllerErrorsTest, TheStatusPartOfAMessageIsNeverShown) {
  // CDisp is asked directly on the class, with no banner and no frames. A bare status code leaves
  // nothing to show.
  EXPECT_EQ(cameracode::CDisp("FAIL_0016"), "");
  EXPECT_EQ(cameracode::CDisp(""), "");
}

TEST_F(ControllerErrorsTest, TheNetworkErrorScreenStaysUntilTheReset) {
  controller->OnFailConnect();
  EXPECT_TRUE(Shown("errorscreennetwork"));
  EXPECT_EQ(Find("errorscreennetworktext")->text(), localization::GetTextWithKey("FAIL_CONNECT"));
  // Unlike the banner, this screen has no time of its own. It is still up three seconds later and
  // goes when CompleteResetScene is called, without a further frame.
  RunFor(3.0);
  EXPECT_TRUE(Shown("errorscreennetwork"));
  controller->CompleteResetScene();
  EXPECT_FALSE(Shown("errorscreennetwork"));
}

TEST_F(ControllerErrorsTest, ThePopupShowsItsTextsAndCancelOnlyCloses) {
  // 99 is the type whose confirmation logs out and forgets the login, so a cancel that acted like
  // a confirmation would lose the remembered value.
  controller->SetPopup(99, "title", "text");
  EXPECT_TRUE(Shown("popup"));
  EXPECT_EQ(Find("popuptitle")->text(), "title");
  EXPECT_EQ(Find("popuptext")->text(), "text");
  Remember(keys::kLogin, "kept");
  app->scene().Click(*Find("popupcancel"));
  EXPECT_FALSE(Shown("popup"));
  EXPECT_EQ(bufferme::GetString(keys::kLogin), "kept");
  // Closing leaves the type as it was set; it does not tell whether a popup is open.
  EXPECT_EQ(controller->popuptype, 99);
}

TEST_F(ControllerErrorsTest, AnUnknownPopupTypeOnlyCloses) {
  Remember(keys::kLogin, "kept");
  // OK is pressed here, not cancel: a type that no action belongs to closes the popup and leaves
  // the login alone.
  controller->SetPopup(0, "t", "x");
  app->scene().Click(*Find("popupok"));
  EXPECT_FALSE(Shown("popup"));
  EXPECT_EQ(bufferme::GetString(keys::kLogin), "kept");
}

// Logged in first, so that only the logout's own reset can bring the login
// screen back: the refused logout still ends in the reset, which starts no
// login with the forgotten credentials.
TEST_F(ControllerErrorsTest, ConfirmingTheLogoutForgetsTheLoginEvenWhenTheLogoutFails) {
  tp.http.Queue("authenticate.php", ScriptedReply::Ok(R"({"code":"OK","valid":"1","invalidhours":"12"})"));
  tp.http.Queue("getcompany.php", ScriptedReply::Ok(R"({"code":"OK","admin":[{"companyid":"42","name":"Shine",)"
                                                    R"("companytype":"type1"}]})"));
  app->scene().TypeInto(*Find("loginusername"), "station");
  app->scene().TypeInto(*Find("loginpassword"), "pw");
  app->scene().Click(*Find("loginbutton"));
  RunFor(1);
  ASSERT_FALSE(Shown("loginscreen"));
  ASSERT_EQ(bufferme::GetString(keys::kLastValidLogin), "station");
  // Set after the first login has succeeded, so from here on every call to this address is
  // refused, the logout included.
  tp.http.Always("authenticate.php", ScriptedReply::Refused());
  // Marks where the requests after the login begin, so that the login made above is not counted
  // among the logouts below.
  const std::size_t sent_before = tp.http.sent().size();

  controller->SetPopup(99, "LOGOUT", "SURELOGOUT");
  app->scene().Click(*Find("popupok"));
  EXPECT_FALSE(Shown("popup"));
  // Checked right after the click with no frame run: the credentials go at once and do not wait
  // for the server's answer to the logout.
  for (const char* key : {keys::kLogin, keys::kPassword, keys::kLastValidLogin, keys::kLastValidPassword}) {
    EXPECT_FALSE(bufferme::HasKey(key)) << key;
  }
  RunFor(200);  // the logout is refused on every attempt of the broker
  EXPECT_TRUE(Shown("loginscreen"));
  EXPECT_FALSE(Shown("blackmask"));
  for (const char* key : {keys::kLogin, keys::kLastValidLogin}) EXPECT_FALSE(bufferme::HasKey(key)) << key;
  const std::string log = DeviceLog();
  // The search for the reset starts at the logout's own entry, since an earlier reset in the same
  // log would prove nothing.
  const std::size_t requested = log.find("LogOut Requested from Popup");
  ASSERT_NE(requested, std::string::npos);
  EXPECT_NE(log.find("CompleteResetScene", requested), std::string::npos);
  std::size_t logouts = 0;
  for (std::size_t i = sent_before; i < tp.http.sent().size(); ++i) {
    const SentRequest& r = tp.http.sent()[i];
    if (r.params.url.find("authenticate.php") == std::string::npos) continue;
    EXPECT_EQ(r.Field("username"), "logout");  // no login with the forgotten credentials
    ++logouts;
  }
  // Without this the loop above would also pass if no logout had been sent at all.
  EXPECT_GT(logouts, 0u);
}

}  // namespace
}  // namespace zw
