// Login and logout on the shipped screen against a scripted server: the
// login button, every reply branch of the automatic login and of the
// background re-login, the company record, the please-contact notice, the
// logout and the server switch.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controller_fixture.h"
#include "foundation/localization.h"
#include "platform/testing/scripted_http.h"
#include "shell/persistent_keys.h"

namespace zw {
namespace {

// The hour limits differ, 12 and 2, so a test can tell if the two were swapped when read.
constexpr const char* kAccepted = R"({"code":"OK","valid":"1","invalidhours":"12","invalidphotohours":"2"})";

// Builds a company reply with six lists, admin and profile0 to profile4, and puts the record into
// one of them. For "profile2" the text "profile2":[] becomes "profile2":[record] and the other
// five stay empty. The list must be one of the six: with another name the search finds nothing and
// replace throws std::out_of_range.
std::string CompanyReply(const std::string& list, const std::string& record) {
  std::string reply = R"({"code":"OK","admin":[])";
  for (int i = 0; i < 5; ++i) reply += ",\"profile" + std::to_string(i) + "\":[]";
  reply += "}";
  const std::string key = "\"" + list + "\":[]";
  reply.replace(reply.find(key), key.size(), "\"" + list + "\":[" + record + "]");
  return reply;
}

// A car wash record (type1). Most of its numbers are texts, but washes_yesterday is a plain
// number, so one login checks that both forms are read.
constexpr const char* kCarWash =
    R"({"companyid":"42","name":"Shine","displayname":"","companytype":"type1","alphanum":"0","restriction":"0",)"
    R"("canseestats":"1","parameters":"","periodlimitator":"4","washes_today":"3","washes_yesterday":5,)"
    R"("washes_thismonth":"40","washes_lastmonth":"61","income_today":"120.5","income_yesterday":"80",)"
    R"("income_thismonth":"1000","income_lastmonth":"2000"})";
// A fleet record (type0). The word gift in its parameters is what the tests expect to see as
// giftallowed.
constexpr const char* kFleet =
    R"({"companyid":"7","name":"Fleet_Seven","companytype":"type0","parameters":"gift","periodlimitator":"7"})";

// The tests queue replies for the two server calls of a login, press the real buttons, run frames,
// and then look in three places: the screen, the remembered keys, and the requests that were sent.
class ControllerLoginTest : public testing::ControllerTest {
 protected:
  // Goes through typing and clicking rather than setting the fields, so what the fields do to
  // typed text, such as making the user name lower case, is part of the test. It runs no frames;
  // the caller must do that for the replies to arrive.
  void Login(const std::string& user, const std::string& password) {
    app->scene().TypeInto(*Find("loginusername"), user);
    app->scene().TypeInto(*Find("loginpassword"), password);
    app->scene().Click(*Find("loginbutton"));
  }
  // An accepted login takes two calls: authenticate.php first and then getcompany.php. Both
  // replies are queued for one use, so a second login needs a second call of this.
  void AcceptLogin(const std::string& company_reply) {
    tp.http.Queue("authenticate.php", ScriptedReply::Ok(kAccepted));
    tp.http.Queue("getcompany.php", ScriptedReply::Ok(company_reply));
  }
  // Searches from the newest request backwards and gives nullptr if none matches. The result
  // points into the recorded list, so the tests read it before they run more frames.
  const SentRequest* LastSent(std::string_view url_part) {
    for (auto it = tp.http.sent().rbegin(); it != tp.http.sent().rend(); ++it) {
      if (it->params.url.find(url_part) != std::string::npos) return &*it;
    }
    return nullptr;
  }
  std::string Text(const char* key) { return localization::GetTextWithKey(key); }
};

TEST_F(ControllerLoginTest, AnAcceptedLoginOpensTheWorkingScreenWithTheCompanyRecord) {
  StartApp();
  AcceptLogin(CompanyReply("admin", kCarWash));
  Login("Station1 ", "pw-1");
  RunFor(1);
  EXPECT_FALSE(Shown("loginscreen"));
  EXPECT_EQ(cameracode::serviceprovider, "42");
  EXPECT_EQ(controller->serviceprovidername, "Shine");
  EXPECT_TRUE(controller->IsCarwash());
  EXPECT_TRUE(controller->AllowStats);
  EXPECT_EQ(controller->stats.washes_yesterday, 5);
  EXPECT_FLOAT_EQ(controller->stats.income_today, 120.5f);
  EXPECT_FLOAT_EQ(controller->testhourslimit, 12);
  EXPECT_FLOAT_EQ(controller->invalidphotohours, 2);
  EXPECT_EQ(controller->periodlimitator, 4);
  // The record's alphanum of "0" gives a digits-only plate field; the test with alphanum 1 gets
  // the Email type instead.
  EXPECT_EQ(Find("PlateNumber")->input.content_type, ContentType::Integer);
  // The user name was made lower case while typed and trimmed before sending.
  const SentRequest* auth = LastSent("authenticate.php");
  ASSERT_NE(auth, nullptr);
  EXPECT_EQ(auth->params.form.front().name, "finger");
  EXPECT_EQ(auth->Field("username"), "station1");
  EXPECT_EQ(auth->Field("password"), "pw-1");
  // The last valid pair is written once the server has accepted the login, and it holds the
  // trimmed, lower case name that was sent.
  EXPECT_EQ(bufferme::GetString(keys::kLastValidLogin), "station1");
  EXPECT_EQ(bufferme::GetString(keys::kLastValidPassword), "pw-1");
  EXPECT_EQ(bufferme::GetString("station1"), "pw-1");  // the per-user password
}

TEST_F(ControllerLoginTest, WrongCredentialsShowTheirMessageForFiveSecondsAndForgetTheLogin) {
  struct Case {
    const char* reply;
    const char* key;
  };
  for (const Case& c : {Case{"ERROR incorrect password", "WRONG_PASSWORD"}, Case{"ERROR incorrect usename", "WRONG_LOGIN"}}) {
    StartApp();
    // Stands for the last login the server accepted. A refused attempt must neither replace nor
    // delete it, though it does forget the name and password just typed.
    Remember(keys::kLastValidLogin, "old");
    tp.http.Queue("authenticate.php", ScriptedReply::Ok(c.reply));
    Login("user", "bad");
    RunFor(0.5);
    EXPECT_TRUE(Shown("loginscreen")) << c.reply;
    EXPECT_EQ(Find("loginerror")->text(), Text(c.key)) << c.reply;
    EXPECT_FALSE(bufferme::HasKey(keys::kLogin));
    EXPECT_FALSE(bufferme::HasKey(keys::kPassword));
    EXPECT_EQ(bufferme::GetString(keys::kLastValidLogin), "old");
    // Brings the time to 5.5 seconds after the login, just past the five seconds the message
    // stays.
    RunFor(5);
    EXPECT_EQ(Find("loginerror")->text(), "");
    app.reset();
  }
}

// A status that is not one of the known credential errors is shown as it came, and the typed login
// stays remembered. The button lock is released, so the user can press again.
TEST_F(ControllerLoginTest, AnotherRefusalShowsTheServerStatusAndForgetsNothing) {
  StartApp();
  tp.http.Queue("authenticate.php", ScriptedReply::Ok(R"({"code":"FAIL_0042"})"));
  Login("user", "pw");
  RunFor(0.5);
  EXPECT_EQ(Find("loginerror")->text(), "FAIL_0042");
  EXPECT_TRUE(Shown("loginscreen"));
  EXPECT_EQ(bufferme::GetString(keys::kLogin), "user");
  EXPECT_FALSE(controller->avoiddoubleclick);
}

TEST_F(ControllerLoginTest, ANetworkFailureRefillsTheFieldsAndShowsTheNetworkScreen) {
  StartApp();
  tp.http.Always("authenticate.php", ScriptedReply::Refused());
  Login("user", "pw");
  // The field is emptied while the request is under way; otherwise the check below could not tell
  // a refilled field from one that was left alone.
  Find("loginusername")->SetFieldTextQuiet("");
  // Long enough for the broker to use up its attempts; the failure reaches the login after the
  // last of them.
  RunFor(200);
  EXPECT_TRUE(Shown("errorscreennetwork"));
  EXPECT_TRUE(Shown("loginscreen"));
  EXPECT_EQ(Find("loginusername")->FieldText(), "user");
  EXPECT_EQ(Find("loginpassword")->FieldText(), "pw");
  EXPECT_FALSE(controller->avoiddoubleclick);
}

// The request succeeds at the HTTP level, but its body is not a reply the login can read. It must
// end with a message, and the pair must not be kept as the last valid login.
TEST_F(ControllerLoginTest, AnUnreadableAcceptanceIsAFailureNotAWorkingScreen) {
  StartApp();
  tp.http.Queue("authenticate.php", ScriptedReply::Ok("<html>proxy</html>"));
  Login("user", "pw");
  RunFor(0.5);
  EXPECT_TRUE(Shown("loginscreen"));
  EXPECT_EQ(Find("loginerror")->text(), Text("FAIL_UNKNOW"));
  EXPECT_FALSE(bufferme::HasKey(keys::kLastValidLogin));
}

TEST_F(ControllerLoginTest, AnAccountNotValidShowsTheNoticeThenForgetsEverything) {
  StartApp();
  Remember(keys::kPersonal, "1234567");
  tp.http.Queue("authenticate.php", ScriptedReply::Ok(R"({"code":"OK","valid":"0"})"));
  Login("user", "pw");
  RunFor(0.5);
  EXPECT_TRUE(Shown("pleasecontact"));
  // The plate is forgotten as soon as the notice appears, while the login stays until the notice
  // closes. That is why the two keys are checked on different sides of the wait.
  EXPECT_FALSE(bufferme::HasKey(keys::kPersonal));
  EXPECT_EQ(bufferme::GetString(keys::kLogin), "user");
  RunFor(10);
  EXPECT_FALSE(Shown("pleasecontact"));
  EXPECT_FALSE(bufferme::HasKey(keys::kLogin));
  EXPECT_TRUE(Shown("loginscreen"));
}

TEST_F(ControllerLoginTest, ClosingTheNoticeByHandCancelsThePendingClose) {
  StartApp();
  tp.http.Queue("authenticate.php", ScriptedReply::Ok(R"({"code":"OK","valid":0})"));  // a number, read as "0"
  Login("user", "pw");
  RunFor(0.5);
  ASSERT_TRUE(Shown("pleasecontact"));
  // Closing by hand forgets the login at once, just as the timed close does at its end.
  app->scene().Click(*Find("closepleasecontact"));
  EXPECT_FALSE(Shown("pleasecontact"));
  EXPECT_FALSE(bufferme::HasKey(keys::kLogin));
  Remember(keys::kLastValidLogin, "typed-after");  // a later close would delete it
  // Runs past the moment when the notice would have closed by itself, which the test before puts
  // within 10.5 seconds.
  RunFor(12);
  EXPECT_EQ(bufferme::GetString(keys::kLastValidLogin), "typed-after");
}

// The same record is put into a different list in each case, so the list alone explains the
// outcome: in profile1 the fleet buttons are hidden and editing is barred, in profile0 and
// profile2 both are allowed.
TEST_F(ControllerLoginTest, TheProfileListDecidesTheFleetButtons) {
  struct Case {
    const char* list;
    bool buttons;
  };
  for (const Case& c : {Case{"profile1", false}, Case{"profile2", true}, Case{"profile0", true}}) {
    StartApp();
    AcceptLogin(CompanyReply(c.list, kFleet));
    Login("fleetuser", "pw");
    RunFor(1);
    EXPECT_FALSE(Shown("loginscreen")) << c.list;
    EXPECT_TRUE(controller->IsFleet()) << c.list;
    EXPECT_EQ(Shown("FleetButtons"), c.buttons) << c.list;
    EXPECT_EQ(controller->NotAllowedToEdit, !c.buttons) << c.list;
    EXPECT_TRUE(controller->giftallowed);
    EXPECT_EQ(controller->periodlimitator, 7);
    EXPECT_FALSE(cameracode::loggedinwith_a);
    app.reset();
  }
}

// The server accepts the password but each of the six lists is empty. A login without a company
// record cannot go on, so it ends on the login screen with the button free again.
TEST_F(ControllerLoginTest, NoCompanyRecordAtAllReturnsToTheLoginScreenWithAMessage) {
  StartApp();
  AcceptLogin(R"({"code":"OK","admin":[],"profile0":[],"profile1":[],"profile2":[],"profile3":[],"profile4":[]})");
  Login("lonely", "pw");
  RunFor(1);
  EXPECT_TRUE(Shown("loginscreen"));
  EXPECT_EQ(Find("loginerror")->text(), Text("FAIL_NOCOMPANY"));
  // Makes sure the message has a text; if it had none, the comparison above could match one empty
  // label with another.
  EXPECT_FALSE(Text("FAIL_NOCOMPANY").empty());
  EXPECT_FALSE(controller->avoiddoubleclick);
}

// Here the fields come as bare numbers where the other replies have quoted ones. A reader that
// took texts alone would miss valid and turn a good account away.
TEST_F(ControllerLoginTest, ValuesThatArriveAsNumbersAreReadAsTheirTexts) {
  StartApp();
  tp.http.Queue("authenticate.php", ScriptedReply::Ok(R"({"code":"OK","valid":1,"invalidhours":24})"));
  tp.http.Queue("getcompany.php",
                ScriptedReply::Ok(CompanyReply("admin", R"({"companyid":1,"name":"Admin","companytype":"type1",)"
                                                        R"("alphanum":1,"restriction":2,"canseestats":0,"periodlimitator":3})")));
  Login("admin", "pw");
  RunFor(1);
  EXPECT_FALSE(Shown("loginscreen"));
  EXPECT_EQ(cameracode::serviceprovider, "1");
  EXPECT_TRUE(cameracode::loggedinwith_a);
  EXPECT_TRUE(Shown("servertype"));
  // The badge names the server: never an empty badge.
  EXPECT_TRUE(Shown("servertype/Text"));
  EXPECT_EQ(Find("servertype/Text")->text(), Text("PRODUCTIONSERVER"));
  EXPECT_EQ(controller->restriction, 2);
  EXPECT_EQ(controller->periodlimitator, 3);
  EXPECT_FALSE(controller->AllowStats);
  // The limit comes from the number 24 in the login reply. The photo limit is absent there, and an
  // absent limit reads as 0.
  EXPECT_FLOAT_EQ(controller->testhourslimit, 24);
  EXPECT_FLOAT_EQ(controller->invalidphotohours, 0);  // absent
  EXPECT_EQ(Find("PlateNumber")->input.content_type, ContentType::Email);
}

// The hour limits and the company's numbers are read strictly: an hour limit
// that is not wholly a number, or a company number that is not wholly a
// 32-bit integer, gives 0, as a missing one does.
TEST_F(ControllerLoginTest, UnreadableHourLimitsAndNumbersGiveZero) {
  struct Case {
    const char* text;
    // The same text goes into two kinds of field: hours is what the two hour limits should give,
    // and whole is what the two company integers should give.
    float hours;
    int whole;
  };
  // The two results part at "1.5", a valid hour limit but not a whole number, so the integers read
  // 0. Spaces around " 6 " are accepted, while "12h", "0x10" and "1,000" fail because part of the
  // text is left over. "1e40" is too large for a float and gives 0 as well.
  for (const Case& c : {Case{"12h", 0, 0}, Case{"0x10", 0, 0}, Case{"abc", 0, 0}, Case{"", 0, 0}, Case{" 6 ", 6, 6},
                        Case{"1.5", 1.5f, 0}, Case{"-2", -2, -2}, Case{"1,000", 0, 0}, Case{"1e40", 0, 0}}) {
    StartApp();
    tp.http.Queue("authenticate.php",
                  ScriptedReply::Ok(std::string(R"({"code":"OK","valid":"1","invalidhours":")") + c.text +
                                    R"(","invalidphotohours":")" + c.text + R"("})"));
    tp.http.Queue("getcompany.php",
                  ScriptedReply::Ok(CompanyReply("admin", std::string(R"({"companyid":"42","name":"Shine",)") +
                                                              R"("companytype":"type1","restriction":")" + c.text +
                                                              R"(","periodlimitator":")" + c.text + R"("})")));
    Login("user", "pw");
    RunFor(1);
    EXPECT_FALSE(Shown("loginscreen")) << c.text;
    EXPECT_FLOAT_EQ(controller->testhourslimit, c.hours) << c.text;
    EXPECT_FLOAT_EQ(controller->invalidphotohours, c.hours) << c.text;
    EXPECT_EQ(controller->restriction, c.whole) << c.text;
    EXPECT_EQ(controller->periodlimitator, c.whole) << c.text;
    // The application is ended and the login forgotten before the next case. With the keys left in
    // place the next start would log in by itself, apart from the button press.
    app.reset();
    bufferme::DeleteKey(keys::kLogin);
    bufferme::DeleteKey(keys::kPassword);
  }
}

TEST_F(ControllerLoginTest, ALongDisplayNameIsShownWholeAndKeptToTwentyFourCharacters) {
  StartApp();
  const std::string name = "Very_Long_Company_Name_123456";  // 29 characters
  AcceptLogin(CompanyReply("admin", R"({"companyid":"9","name":"x","displayname":")" + name + R"(","companytype":"type1"})"));
  Login("user", "pw");
  RunFor(1);
  // The kept name is the first 24 characters, "Very_Long_Company_Name_1", with its underscores.
  // The label on the screen shows the full name with spaces in their place.
  EXPECT_EQ(controller->serviceprovidername, name.substr(0, 24));
  EXPECT_EQ(Find("Canvas/bottomcompanynametext")->text(), "Very Long Company Name 123456");
}

// Nothing is sent, yet both keys are written. The presence of the login key is therefore no sign
// that a login took place.
TEST_F(ControllerLoginTest, AnEmptyPasswordWithNothingRememberedSendsNothingButStoresTheKeys) {
  StartApp();
  Login("nobody", "");
  RunFor(1);
  EXPECT_EQ(tp.http.CountSent("authenticate.php"), 0u);
  EXPECT_TRUE(bufferme::HasKey(keys::kLogin));
  EXPECT_TRUE(bufferme::HasKey(keys::kPassword));
  EXPECT_EQ(bufferme::GetString(keys::kLogin), "");
}

TEST_F(ControllerLoginTest, ARememberedPasswordLogsInFromTheUserNameAlone) {
  StartApp();
  // Passwords are kept under the user's own name as the key, the same place the first login test
  // finds one after an accepted login.
  Remember("driver", "remembered-pw");
  AcceptLogin(CompanyReply("admin", kCarWash));
  Login("driver", "");
  RunFor(1);
  ASSERT_NE(LastSent("authenticate.php"), nullptr);
  EXPECT_EQ(LastSent("authenticate.php")->Field("password"), "remembered-pw");
  EXPECT_FALSE(Shown("loginscreen"));
}

// Because a password is stored under the user's name, a user called login would write it over the
// remembered login itself. The other two names are left out so that administrator passwords do not
// stay on the device.
TEST_F(ControllerLoginTest, AdministratorPasswordsAndReservedNamesAreNeverKept) {
  for (const char* user : {"a", "superadmin", "login"}) {
    bufferme::DeleteKey(keys::kLogin);  // no automatic login at the start
    StartApp();
    AcceptLogin(CompanyReply("admin", kCarWash));
    Login(user, "their-pw");
    RunFor(1);
    EXPECT_FALSE(Shown("loginscreen")) << user;
    if (std::string(user) == "login") {
      EXPECT_EQ(bufferme::GetString(keys::kLogin), "login");  // not overwritten by the password
    } else {
      EXPECT_FALSE(bufferme::HasKey(user)) << user;
    }
    app.reset();
  }
}

TEST_F(ControllerLoginTest, ASecondPressWhileLoggingInIsIgnored) {
  StartApp();
  // The reply is held back for 30 frames, half a second, and the second press comes after one
  // frame, well inside that time. The two seconds that follow would let a second request show up
  // in the count.
  tp.http.Queue("authenticate.php", ScriptedReply::Ok(kAccepted).AfterFrames(30));
  tp.http.Queue("getcompany.php", ScriptedReply::Ok(CompanyReply("admin", kCarWash)));
  Login("user", "pw");
  Frame();
  app->scene().Click(*Find("loginbutton"));
  RunFor(2);
  EXPECT_EQ(tp.http.CountSent("authenticate.php"), 1u);
}

TEST_F(ControllerLoginTest, TheLogoutSendsTheLogoutNameAndReturnsToTheLoginScreen) {
  StartApp();
  AcceptLogin(CompanyReply("admin", kCarWash));
  Login("user", "pw");
  RunFor(1);
  Remember(keys::kPersonal, "555");
  controller->cheatactive = true;
  // The keys are removed before the logout because the reset that follows logs in again with
  // whatever is remembered. That login would leave the login screen and take the place of the
  // logout as the last request.
  for (const char* key : {keys::kLogin, keys::kPassword, keys::kLastValidLogin, keys::kLastValidPassword}) {
    bufferme::DeleteKey(key);
  }
  tp.http.Queue("authenticate.php", ScriptedReply::Ok("OK"));
  controller->LogOut();
  RunFor(1);
  const SentRequest* out = LastSent("authenticate.php");
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(out->Field("username"), "logout");
  // HasField is asked as well, to tell a password field that was sent without content from one
  // that was left out.
  EXPECT_TRUE(out->HasField("password"));
  EXPECT_EQ(out->Field("password"), "");
  EXPECT_TRUE(Shown("loginscreen"));
  EXPECT_FALSE(controller->cheatactive);
  EXPECT_FALSE(bufferme::HasKey(keys::kPersonal));
}

// One press does three things in order: it stores the other address, logs out from the current
// server, and resets, after which the new address is in force.
TEST_F(ControllerLoginTest, TheServerSwitchForgetsTheLoginAndAddressesTheOtherServer) {
  StartApp();
  // Four remembered values make sure there is something to forget; with them still present the
  // reset would try the old login on the other server.
  for (const char* key : {keys::kLogin, keys::kPassword, keys::kLastValidLogin, keys::kLastValidPassword}) {
    Remember(key, "x");
  }
  tp.http.Always("authenticate.php", ScriptedReply::Ok("OK"));
  app->scene().Click(*Find("servertoggle"));
  RunFor(1);
  EXPECT_EQ(tp.settings.GetString(keys::kNextServerUrl), tp.build.test_api_url);
  for (const char* key : {keys::kLogin, keys::kPassword, keys::kLastValidLogin, keys::kLastValidPassword}) {
    EXPECT_FALSE(bufferme::HasKey(key)) << key;
  }
  EXPECT_EQ(cameracode::server_url, tp.build.test_api_url);
  EXPECT_TRUE(Shown("servertype"));
  EXPECT_TRUE(Shown("loginscreen"));
  // The logout itself went to the server in force when it was pressed.
  EXPECT_EQ(LastSent("authenticate.php")->params.url, tp.build.production_api_url + "/api/vorindel/authenticate.php");

  // The second press leads back to the production server. There the badge is hidden again for this
  // user, while on the test server it was shown.
  app->scene().Click(*Find("servertoggle"));
  RunFor(1);
  EXPECT_EQ(tp.settings.GetString(keys::kNextServerUrl), tp.build.production_api_url);
  EXPECT_EQ(cameracode::server_url, tp.build.production_api_url);
  EXPECT_FALSE(Shown("servertype"));
}

// A lapsed session is mended once by the logout and the reset's new login;
// when the new login's session is destroyed too, the remembered login is
// forgotten and the login screen says why, instead of looping for ever.
TEST_F(ControllerLoginTest, ASecondDestroyedSessionInARowForgetsTheRememberedLogin) {
  // The pair is stored before the start, so the application logs in by itself and no button is
  // pressed in this test.
  for (const char* key : {keys::kLogin, keys::kPassword, keys::kLastValidLogin, keys::kLastValidPassword}) {
    Remember(key, "station");
  }
  tp.http.Always("authenticate.php", ScriptedReply::Ok("ERROR Session destroyed"));
  StartApp();
  RunFor(2);
  EXPECT_TRUE(Shown("loginscreen"));
  EXPECT_EQ(Find("loginerror")->text(), Text("SESSION_DESTROYED"));
  // Another 20 seconds without further input; a loop of logins and logouts would add requests to
  // the list read below.
  RunFor(20);
  std::vector<std::string> users;
  for (const SentRequest& r : tp.http.sent()) {
    if (r.params.url.find("authenticate.php") != std::string::npos) users.push_back(r.Field("username"));
  }
  // The first login finds its session destroyed, the logout follows, and the second login meets
  // the same reply and ends the matter. The logout gets that reply too, but it does not count as a
  // second lapse, or the third request would be missing.
  EXPECT_EQ(users, (std::vector<std::string>{"station", "logout", "station"}));
  EXPECT_TRUE(Shown("loginscreen"));
  EXPECT_FALSE(Shown("blackmask"));
  EXPECT_FALSE(Text("SESSION_DESTROYED").empty());
  for (const char* key : {keys::kLogin, keys::kPassword, keys::kLastValidLogin, keys::kLastValidPassword}) {
    EXPECT_FALSE(bufferme::HasKey(key)) << key;
  }
}

TEST_F(ControllerLoginTest, OneDestroyedSessionLogsOutAndInAgain) {
  for (const char* key : {keys::kLogin, keys::kPassword, keys::kLastValidLogin, keys::kLastValidPassword}) {
    Remember(key, "station");
  }
  // The replies are used in the order they are queued: the lapsed login, the logout, and then the
  // new login with its company record.
  tp.http.Queue("authenticate.php", ScriptedReply::Ok("ERROR Session destroyed"));
  tp.http.Queue("authenticate.php", ScriptedReply::Ok("OK"));  // the logout
  AcceptLogin(CompanyReply("admin", kCarWash));
  StartApp();
  RunFor(3);
  EXPECT_FALSE(Shown("loginscreen"));
  EXPECT_EQ(bufferme::GetString(keys::kLogin), "station");
  // A later lapse is again the first in a row: mended the same way.
  tp.http.Queue("authenticate.php", ScriptedReply::Ok("ERROR Session destroyed"));
  tp.http.Queue("authenticate.php", ScriptedReply::Ok("OK"));
  AcceptLogin(CompanyReply("admin", kCarWash));
  controller->StartTask("ForcedLogin", controller->ForcedLogin());
  RunFor(3);
  EXPECT_FALSE(Shown("loginscreen"));
  EXPECT_EQ(bufferme::GetString(keys::kLogin), "station");
}

// Starts each test on the working screen after an accepted login for "user", because ExtraLogin is
// the login that runs again behind that screen. The replies queued here are used up by then, so a
// test scripts its own for the re-login.
class ControllerExtraLoginTest : public ControllerLoginTest {
 protected:
  void SetUp() override {
    StartApp();
    AcceptLogin(CompanyReply("admin", kCarWash));
    Login("user", "pw");
    RunFor(1);
    ASSERT_FALSE(Shown("loginscreen"));
  }
};

TEST_F(ControllerExtraLoginTest, AWrongPasswordLogsOutAndStartsOverFromTheLastValidLogin) {
  // Two single replies serve the re-login and the logout. The refusal set for all later calls then
  // meets the automatic login of the reset.
  tp.http.Queue("authenticate.php", ScriptedReply::Ok("ERROR incorrect password"));
  tp.http.Queue("authenticate.php", ScriptedReply::Ok("OK"));  // the logout
  tp.http.Always("authenticate.php", ScriptedReply::Ok("ERROR incorrect password"));
  // Leaves out the login made in SetUp, so the list of users begins with the re-login.
  const std::size_t before = tp.http.sent().size();
  controller->StartTask("ExtraLogin", controller->ExtraLogin());
  RunFor(1);
  EXPECT_TRUE(Shown("loginscreen"));
  EXPECT_FALSE(controller->extraloginrunning);
  std::vector<std::string> users;
  for (std::size_t i = before; i < tp.http.sent().size(); ++i) {
    if (tp.http.sent()[i].params.url.find("authenticate.php") != std::string::npos) {
      users.push_back(tp.http.sent()[i].Field("username"));
    }
  }
  // The re-login, the logout, then the automatic login of the reset with the
  // last login the server accepted, which the server refuses in turn.
  ASSERT_EQ(users.size(), 3u);
  EXPECT_EQ(users[0], "user");
  EXPECT_EQ(users[1], "logout");
  EXPECT_EQ(users[2], "user");
  EXPECT_FALSE(bufferme::HasKey(keys::kLogin));
  EXPECT_EQ(Find("loginerror")->text(), Text("WRONG_PASSWORD"));
}

// Unlike the same reply to a typed login, this one keeps the last valid login and forgets just the
// plate.
TEST_F(ControllerExtraLoginTest, AnAccountNotValidReturnsToTheLoginScreenAndForgetsOnlyThePlate) {
  Remember(keys::kPersonal, "555");
  tp.http.Queue("authenticate.php", ScriptedReply::Ok(R"({"code":"OK","valid":"0"})"));
  // Keeps the reset's own login from succeeding, which would take the login screen away before it
  // is checked.
  tp.http.Always("authenticate.php", ScriptedReply::Status(500));  // the login the reset starts
  controller->StartTask("ExtraLogin", controller->ExtraLogin());
  RunFor(0.5);
  EXPECT_TRUE(Shown("loginscreen"));
  EXPECT_FALSE(bufferme::HasKey(keys::kPersonal));
  EXPECT_EQ(bufferme::GetString(keys::kLastValidLogin), "user");
  EXPECT_FALSE(controller->extraloginrunning);
}

TEST_F(ControllerExtraLoginTest, AnAcceptedReloginReadsTheLimitsAndHidesTheMask) {
  // The five frames of delay leave time to see the re-login under way, with its flag set and the
  // mask up.
  tp.http.Queue("authenticate.php",
                ScriptedReply::Ok(R"({"code":"OK","valid":"1","invalidhours":"6","invalidphotohours":"0.5"})").AfterFrames(5));
  // Set beforehand so that the check below can show the re-login clears it when it ends.
  controller->extraloginnothingelse = true;
  controller->StartTask("ExtraLogin", controller->ExtraLogin());
  // No frame has run yet: StartTask carries the task up to its first wait, which is after the flag
  // is set and the mask shown.
  EXPECT_TRUE(controller->extraloginrunning);
  EXPECT_TRUE(Shown("blackmask"));
  RunFor(1);
  EXPECT_FALSE(Shown("blackmask"));
  EXPECT_FALSE(controller->extraloginrunning);
  EXPECT_FALSE(controller->extraloginnothingelse);
  // The new limits, 6 and 0.5, replace the 12 and 2 that the login in SetUp had read.
  EXPECT_FLOAT_EQ(controller->testhourslimit, 6);
  EXPECT_FLOAT_EQ(controller->invalidphotohours, 0.5f);
}

TEST_F(ControllerExtraLoginTest, ANetworkFailureShowsTheNetworkScreen) {
  tp.http.Always("authenticate.php", ScriptedReply::Refused());
  controller->StartTask("ExtraLogin", controller->ExtraLogin());
  // The failure is reported after the broker has spent its attempts. By then the mask must be gone
  // too, or it would cover the login screen the user has to use.
  RunFor(200);
  EXPECT_TRUE(Shown("errorscreennetwork"));
  EXPECT_TRUE(Shown("loginscreen"));
  EXPECT_FALSE(Shown("blackmask"));
  EXPECT_FALSE(controller->extraloginrunning);
}

}  // namespace
}  // namespace zw
