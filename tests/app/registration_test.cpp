// Registration of a new company on the shipped screen against a scripted
// server: the checks and clean-ups of the fields, the password eyes, the
// requests of a car-wash and of a fleet registration with every reply
// branch, network failures and unreadable replies, the two links, and the
// company check.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/persistent_keys.h"
#include "wash_station_fixture.h"

namespace zw {
namespace {

// Compared as a whole with the text of _loginerror, so one changed character in the program's
// wording fails the tests that use it.
constexpr const char* kNotCompleted = "Please contact Zelvora, your newly created account has not been completed.";
// The warning marks of the form, by object name. The tests loop over this list to state that no
// mark, one mark or every mark shows, so a mark left out of it would go unchecked.
constexpr const char* kMarks[] = {"alertpasswordmistake", "alerttandc", "alertphone", "alertpassword1",
                                  "alertcomptype", "alertcompanyname", "alertloginname"};

// Each test begins on the opened registration screen. Press() takes a full scene path, while
// Type(), Child() and MarkShown() take a bare name looked up from subscribescreen. The scripted
// server in tp and the stored keys are shared by all the steps of a test, also across Restart().
class RegistrationTest : public testing::WashStationTest {
 protected:
  void SetUp() override {
    StartApp();
    Press("loginscreen/subscribebutton");
  }
  // A failed ASSERT leaves only this helper: the test is marked as failed but goes on with its
  // next statement.
  void Press(const char* path) { ASSERT_TRUE(app->scene().Click(*Find(path))) << path; }
  SceneObject* Field(const std::string& name) { return Find(("subscribescreen/" + name).c_str()); }
  SceneObject* Child(const std::string& name) { return Find("subscribescreen")->FindInChildren(name); }
  // Typing does not leave the field. Marks that depend on leaving it need an EndEdit() or a press
  // on the form afterwards.
  void Type(const std::string& field, const std::string& text) {
    ASSERT_TRUE(app->scene().TypeInto(*Child(field), text)) << field;
  }
  bool MarkShown(const std::string& name) { return Child(name)->shown(); }
  // Fills every field validly and chooses the company type.
  void FillIn(bool fleet, const std::string& password = "secret-pw1") {
    // The grey object stands for a choice not yet made. When a loop calls FillIn() again on the
    // same form the choice may already be made and its grey object hidden, so the press is skipped
    // then.
    const char* choice = fleet ? "subscribescreen/fleetselectgrey" : "subscribescreen/carwashselectgrey";
    if (Find(choice)->shown()) Press(choice);
    Type("_loginusername", "newwash");
    Type("_loginpassword", password);
    Type("_loginpassword2", password);
    Type("_telephonenr", "0521112222");
    Type("_subscribecompanyname", "Bubbles");
    ASSERT_TRUE(app->scene().SetToggle(*Child("_agreement"), true));
    // The subscribe button shows only when the rules behind the marks hold, so this stops a test
    // from going on with a form that cannot be sent.
    ASSERT_TRUE(Child("subscribe")->shown());
  }
  // Back to a fresh registration screen, with no login remembered.
  void Restart() {
    // Looped tests check whether a round stored kLogin. A key left from the round before would
    // spoil that answer, and the new app would start with a remembered login.
    bufferme::DeleteKey(keys::kLogin);
    bufferme::DeleteKey(keys::kPassword);
    // Only the app is rebuilt. The requests counted in tp.http run on, which is why tests that
    // loop over Restart() subtract a count taken at the start of the round.
    app.reset();
    StartApp();
    Press("loginscreen/subscribebutton");
  }
  // The server accepts every step and the login that follows.
  void AcceptEverything() {
    // These are standing replies. One put in with Queue() is used up first, whether it was queued
    // before or after this call, so a test can make a single step fail and let the others pass.
    tp.http.Always("createaccount.php", ScriptedReply::Ok(R"({"code":"OK","userid":"9"})"));
    tp.http.Always("createcompany.php", ScriptedReply::Ok(R"({"code":"OK","companyid":"31"})"));
    tp.http.Always("modifycompany.php", ScriptedReply::Ok(R"({"code":"OK","companyid":"31"})"));
    tp.http.Always("setproduct.php", ScriptedReply::Ok(R"({"code":"OK"})"));
    AcceptLogins();
    tp.http.Always("getcompany.php", ScriptedReply::Ok(
        R"({"code":"OK","admin":[{"companyid":"31","name":"Bubbles","companytype":"type1","restriction":"0"}]})"));
  }
  std::string Message() { return Child("_loginerror")->text(); }
  // Counts the four registration steps and leaves out the login that follows: a complete car-wash
  // registration gives 3 and a fleet registration 4.
  std::size_t RegistrationRequests() {
    return tp.http.CountSent("createaccount.php") + tp.http.CountSent("createcompany.php") +
           tp.http.CountSent("modifycompany.php") + tp.http.CountSent("setproduct.php");
  }
};

TEST_F(RegistrationTest, OpeningShowsTheDisabledButtonAndNoMarkUntilAFieldIsLeftOrTheFormSent) {
  EXPECT_TRUE(Shown("subscribescreen"));
  for (const char* mark : kMarks) EXPECT_FALSE(MarkShown(mark)) << mark;
  // A field left empty gets its mark, and only that one.
  app->scene().Click(*Child("_loginusername"));
  for (const char* mark : kMarks) EXPECT_FALSE(MarkShown(mark)) << "while typing: " << mark;
  app->scene().EndEdit();
  // The comparison is true for exactly one name: alertloginname must show and each other mark must
  // stay hidden.
  for (const char* mark : kMarks) EXPECT_EQ(MarkShown(mark), std::string(mark) == "alertloginname") << mark;
  // The disabled button sends the form as far as the marks go: every failing rule shows.
  Press("subscribescreen/subscribegrey");
  // alertpasswordmistake is among them although both password fields are equally empty, so two
  // empty passwords do not count as a match.
  for (const char* mark : kMarks) EXPECT_TRUE(MarkShown(mark)) << "sent: " << mark;
  EXPECT_EQ(RegistrationRequests(), 0u);
  EXPECT_TRUE(Child("subscribegrey")->shown());
  EXPECT_FALSE(Child("subscribe")->shown());
  EXPECT_TRUE(Child("fleetselectgrey")->shown());
  EXPECT_FALSE(Child("fleetselect")->shown());
  Press("subscribescreen/subscribeheader/exitsubscribe");
  EXPECT_FALSE(Shown("subscribescreen"));
}

// Leaving and reopening must drop the whole earlier entry: the texts, the agreement and the
// company type. The form is filled validly first, so that anything kept would be seen.
TEST_F(RegistrationTest, ReopeningEmptiesTheFormAndTheTypeWarningRemembersTheLastChoice) {
  FillIn(true);
  Press("subscribescreen/subscribeheader/exitsubscribe");
  Press("loginscreen/subscribebutton");
  for (const char* field : {"_loginusername", "_loginpassword", "_loginpassword2", "_telephonenr", "_subscribecompanyname"}) {
    EXPECT_EQ(Child(field)->FieldText(), "") << field;
  }
  EXPECT_FALSE(Child("_agreement")->toggle_on);
  // A fresh form: nothing left or sent yet, so no mark.
  for (const char* mark : kMarks) EXPECT_FALSE(MarkShown(mark)) << mark;
  EXPECT_TRUE(Child("fleetselectgrey")->shown());
  EXPECT_FALSE(Child("fleetselect")->shown());
  EXPECT_FALSE(Child("subscribe")->shown());
}

TEST_F(RegistrationTest, ASecondPressWhileRegisteringSendsNothingMore) {
  AcceptEverything();
  // The reply is held back for ten frames, so the first registration is still waiting when the
  // second call comes.
  tp.http.Queue("createaccount.php", ScriptedReply::Ok(R"({"code":"OK"})").AfterFrames(10));
  FillIn(false);
  Press("subscribescreen/subscribe");
  // Calling the handler directly tests its own guard, without relying on the screen to hold back a
  // second click.
  controller->SubscribeNow();
  RunFor(1);
  EXPECT_EQ(tp.http.CountSent("createaccount.php"), 1u);
  // One company request shows that the ignored call did not disturb the first registration, which
  // went on to its next step.
  EXPECT_EQ(tp.http.CountSent("createcompany.php"), 1u);
}

TEST_F(RegistrationTest, TheFieldsAreCleanedAsTheyAreTyped) {
  Type("_loginusername", "My Name");
  // Capitals become small letters and the space is dropped, so "My Name" gives "myname".
  EXPECT_EQ(Child("_loginusername")->FieldText(), "myname");
  Child("_telephonenr")->input.content_type = ContentType::Standard;  // as a pasted text arrives
  Type("_telephonenr", "01-23 45");
  // Only the digits stay: the dash and the space go, and the leading zero is kept because the
  // number is handled as text.
  EXPECT_EQ(Child("_telephonenr")->FieldText(), "012345");
  Type("_loginpassword", "ab c");
  EXPECT_EQ(Child("_loginpassword")->FieldText(), "abc");
  // Differs from "abc" in the last letter only, so both passwords are filled and just the
  // comparison fails.
  Type("_loginpassword2", "abd");
  EXPECT_FALSE(MarkShown("alertpasswordmistake"));  // not while it is typed
  app->scene().EndEdit();
  EXPECT_TRUE(MarkShown("alertpasswordmistake"));
  // The first password is filled, so its own mark stays hidden even though the two do not match.
  EXPECT_FALSE(MarkShown("alertpassword1"));
  EXPECT_FALSE(MarkShown("alertloginname"));
  EXPECT_FALSE(MarkShown("alertphone"));
  EXPECT_FALSE(Child("subscribe")->shown());
}

TEST_F(RegistrationTest, EveryRuleMustHoldForTheSubscribeButton) {
  FillIn(false);
  for (const char* mark : kMarks) EXPECT_FALSE(MarkShown(mark)) << mark;
  // Only the agreement is taken back from a form that was valid, so the change of buttons can have
  // no other cause.
  ASSERT_TRUE(app->scene().SetToggle(*Child("_agreement"), false));
  EXPECT_FALSE(Child("subscribe")->shown());
  EXPECT_TRUE(Child("subscribegrey")->shown());
  // The button's handler checks again: nothing is sent, the missing agreement is marked.
  controller->SubscribeNow();
  EXPECT_TRUE(MarkShown("alerttandc"));
  // Gives a registration started by mistake the time to send its first request before the count is
  // read.
  RunFor(0.5);
  EXPECT_EQ(RegistrationRequests(), 0u);
}

TEST_F(RegistrationTest, TheEyesShowAndMaskThePassword) {
  Type("_loginpassword", "abc123");
  Press("subscribescreen/subscribepasswordrow1/eye");
  SceneObject* field = Child("_loginpassword");
  // The eye works by changing the content type of the field. The Text child then follows: plain
  // for Alphanumeric, one star for each character for Password, so "abc123" becomes six stars.
  EXPECT_EQ(field->input.content_type, ContentType::Alphanumeric);
  EXPECT_EQ(field->FindInChildren("Text")->text(), "abc123");
  EXPECT_TRUE(Find("subscribescreen/subscribepasswordrow1/eyeclose")->shown());
  EXPECT_FALSE(Find("subscribescreen/subscribepasswordrow1/eye")->shown());
  Press("subscribescreen/subscribepasswordrow1/eyeclose");
  EXPECT_EQ(field->input.content_type, ContentType::Password);
  EXPECT_EQ(field->FindInChildren("Text")->text(), "******");
  // The login screen's own eye works on its own field only.
  Press("subscribescreen/subscribeheader/exitsubscribe");
  // A different field is filled and revealed here, to show that the two screens do not share the
  // state of their eyes.
  app->scene().TypeInto(*Find("loginpassword"), "pw");
  Press("loginscreen/loginpasswordrow/eye");
  EXPECT_EQ(Find("loginpassword")->input.content_type, ContentType::Alphanumeric);
  EXPECT_EQ(field->input.content_type, ContentType::Password);
}

TEST_F(RegistrationTest, ACarWashRegistrationSendsThreeRequestsAndLogsIn) {
  AcceptEverything();
  FillIn(false);
  Press("subscribescreen/subscribe");
  // The mask must be up right after the press, before any frame has run, and gone again once the
  // login is through.
  EXPECT_TRUE(Shown("blackmask"));
  RunFor(1);
  const SentRequest& account = *LastSent("createaccount.php");
  EXPECT_EQ(FieldNames(account), (std::vector<std::string>{"finger", "username", "password"}));
  EXPECT_EQ(account.Field("username"), "newwash");
  EXPECT_EQ(account.Field("password"), "secret-pw1");
  // The company is created without any details. Its name, phone number and type come with
  // modifycompany.php, which needs the companyid from this reply, so the order of the steps is
  // fixed.
  EXPECT_EQ(FieldNames(*LastSent("createcompany.php")), (std::vector<std::string>{"finger"}));
  const SentRequest& details = *LastSent("modifycompany.php");
  EXPECT_EQ(FieldNames(details), (std::vector<std::string>{"finger", "command", "companyid", "phonenumber",
                                                           "companyname", "companytype"}));
  EXPECT_EQ(details.Field("command"), "update");
  EXPECT_EQ(details.Field("companyid"), "31");
  EXPECT_EQ(details.Field("phonenumber"), "0521112222");
  EXPECT_EQ(details.Field("companyname"), "Bubbles");
  // A car wash is sent as "type1" and a fleet as "type0".
  EXPECT_EQ(details.Field("companytype"), "type1");
  EXPECT_EQ(RegistrationRequests(), 3u);
  EXPECT_EQ(bufferme::GetString(keys::kLogin), "newwash");
  EXPECT_EQ(bufferme::GetString(keys::kPassword), "secret-pw1");
  EXPECT_EQ(LastSent("authenticate.php")->Field("username"), "newwash");
  EXPECT_FALSE(Shown("subscribescreen"));
  EXPECT_FALSE(Shown("blackmask"));
  EXPECT_FALSE(Shown("loginscreen"));
  const std::string log = DeviceLog();
  EXPECT_NE(log.find("ForceOutSubscribe [newwash]"), std::string::npos);
  EXPECT_EQ(log.find("secret-pw1"), std::string::npos);  // the password is never logged
}

TEST_F(RegistrationTest, AFleetRegistrationAlsoGivesTheDefaultProduct) {
  AcceptEverything();
  FillIn(true);
  Press("subscribescreen/subscribe");
  RunFor(1);
  // The three steps of a car wash and setproduct.php, which needs the company id too and therefore
  // comes after createcompany.php.
  EXPECT_EQ(RegistrationRequests(), 4u);
  EXPECT_EQ(LastSent("modifycompany.php")->Field("companytype"), "type0");
  const SentRequest& product = *LastSent("setproduct.php");
  EXPECT_EQ(FieldNames(product), (std::vector<std::string>{"finger", "companyid", "licenseplate", "servicetype",
                                                           "producttype", "period", "maxservices", "category"}));
  EXPECT_EQ(product.Field("companyid"), "31");
  EXPECT_EQ(product.Field("licenseplate"), "<<default>>");
  EXPECT_EQ(product.Field("servicetype"), "2");
  EXPECT_EQ(product.Field("producttype"), "1");
  EXPECT_EQ(product.Field("period"), "4");
  EXPECT_EQ(product.Field("maxservices"), "3");
  // The field is sent although it is empty: its name is in the list compared above.
  EXPECT_EQ(product.Field("category"), "");
  EXPECT_EQ(bufferme::GetString(keys::kLogin), "newwash");
}

TEST_F(RegistrationTest, ACreateAccountRefusalSaysItsMessageForSixSeconds) {
  struct Case {
    const char* code;
    const char* message;
  };
  // These five codes end the registration at its first step. The rounds share one screen without a
  // restart, since a refusal leaves the form open and releases the mask.
  for (const Case& c : {Case{"FAIL_0033", "Nothing happened"}, Case{"FAIL_0035", "Your account is locked"},
                        Case{"FAIL_0036", "Did not found the password to reset"},
                        Case{"FAIL_0037", "Missing code for password reset request"},
                        Case{"FAIL_0038", "Please choose another user name."}}) {
    // The pieces join to a whole reply, for example {"code":"FAIL_0033"}. It is queued, so each
    // round uses up its own.
    tp.http.Queue("createaccount.php", ScriptedReply::Ok(std::string(R"({"code":")") + c.code + "\"}"));
    FillIn(false);
    Press("subscribescreen/subscribe");
    RunFor(0.5);
    EXPECT_EQ(Message(), c.message) << c.code;
    EXPECT_EQ(tp.http.CountSent("createcompany.php"), 0u) << c.code;
    EXPECT_FALSE(Shown("blackmask")) << c.code;
    EXPECT_TRUE(Shown("subscribescreen")) << c.code;
    // The message came within the half second before, so after six more seconds its time is over.
    RunFor(6);
    EXPECT_EQ(Message(), "") << c.code;
  }
  EXPECT_FALSE(bufferme::HasKey(keys::kLogin));
}

TEST_F(RegistrationTest, OtherAccountStatusesGoOnWithTheCompany) {
  // A code outside the five refusals, or no code at all, does not stop the registration as long as
  // the reply is a JSON object.
  for (const char* reply : {R"({"code":"FAIL_0016"})", R"({"userid":"9"})"}) {
    AcceptEverything();
    tp.http.Queue("createaccount.php", ScriptedReply::Ok(reply));
    FillIn(false);
    // Taken before the press because the count still holds the requests of the round before.
    const std::size_t companies = tp.http.CountSent("createcompany.php");
    Press("subscribescreen/subscribe");
    RunFor(1);
    EXPECT_EQ(tp.http.CountSent("createcompany.php"), companies + 1) << reply;
    Restart();
  }
}

TEST_F(RegistrationTest, UnreadableRepliesAndLaterRefusalsSayTheAccountIsIncomplete) {
  struct Case {
    const char* endpoint;
    const char* reply;
  };
  // The replies "null" and "[]" are valid JSON but no objects. An "OK" from createcompany.php
  // without a companyid fails as well, as the next step would have no company to fill in.
  for (const Case& c : {Case{"createaccount.php", "null"}, Case{"createaccount.php", "[]"},
                        Case{"createcompany.php", R"({"code":"FAIL_0039"})"}, Case{"createcompany.php", "<html>"},
                        Case{"createcompany.php", R"({"code":"OK"})"},
                        Case{"modifycompany.php", R"({"code":"FAIL_0032"})"},
                        Case{"setproduct.php", R"({"code":"FAIL_0020"})"}}) {
    // Only a fleet registration sends setproduct.php. With a car wash the queued refusal would
    // never be used and the round would succeed.
    const bool fleet = std::string(c.endpoint) == "setproduct.php";
    tp.http.Queue(c.endpoint, ScriptedReply::Ok(c.reply));
    AcceptEverything();
    FillIn(fleet);
    Press("subscribescreen/subscribe");
    RunFor(1);
    EXPECT_EQ(Message(), kNotCompleted) << c.endpoint << " " << c.reply;
    EXPECT_FALSE(Shown("blackmask")) << c.endpoint;
    // The login is stored only after the steps are through, so none of these failures may leave a
    // key behind.
    EXPECT_FALSE(bufferme::HasKey(keys::kLogin)) << c.endpoint;
    Restart();
  }
}

TEST_F(RegistrationTest, ANetworkFailureSaysInternetErrorAndReleasesTheScreen) {
  tp.http.Always("createcompany.php", ScriptedReply::Refused());
  tp.http.Queue("createaccount.php", ScriptedReply::Ok(R"({"code":"OK"})"));
  FillIn(false);
  Press("subscribescreen/subscribe");
  // The broker gives up after its own attempts; the message then shows for six seconds.
  for (int i = 0; i < 300 && Message().empty(); ++i) RunFor(1);
  EXPECT_EQ(Message(), "Internet error");
  EXPECT_FALSE(Shown("blackmask"));
  EXPECT_EQ(tp.http.CountSent("modifycompany.php"), 0u);
  EXPECT_FALSE(bufferme::HasKey(keys::kLogin));
}

// What a failed registration already made on the server (the login, the
// company) is kept: the next press goes on from the step that failed, unless
// the fields that an earlier step sent were changed.
TEST_F(RegistrationTest, PressingAgainAfterAFailureGoesOnFromTheStepThatFailed) {
  struct Case {
    const char* name;
    const char* field;  // changed before the second press; nullptr: none
    const char* text;
    std::size_t accounts, companies;  // sent in all
  };
  // The company name and the phone number are sent only by modifycompany.php, so changing them
  // repeats neither earlier step. The user name went out with createaccount.php: a new one needs a
  // second account and a second company, hence 2 and 2.
  for (const Case& c : {Case{"unchanged", nullptr, "", 1, 1}, Case{"new company name", "_subscribecompanyname", "Foam", 1, 1},
                        Case{"new phone", "_telephonenr", "0539998888", 1, 1},
                        Case{"new user name", "_loginusername", "otherwash", 2, 2}}) {
    SCOPED_TRACE(c.name);
    const std::size_t accounts = tp.http.CountSent("createaccount.php");
    const std::size_t companies = tp.http.CountSent("createcompany.php");
    const std::size_t products = tp.http.CountSent("setproduct.php");
    AcceptEverything();
    // A 500 status is handled like a failed connection: it ends in "Internet error", not in the
    // message about an incomplete account.
    tp.http.Always("modifycompany.php", ScriptedReply::Status(500, ""));
    FillIn(true);
    Press("subscribescreen/subscribe");
    for (int i = 0; i < 300 && Message().empty(); ++i) RunFor(1);
    ASSERT_EQ(Message(), "Internet error");
    ASSERT_FALSE(Shown("blackmask"));
    RunFor(6);
    tp.http.Always("modifycompany.php", ScriptedReply::Ok(R"({"code":"OK","companyid":"31"})"));
    // From here a repeated account request is refused, so a round that wrongly started from the
    // beginning would stop with a message and never log in.
    tp.http.Always("createaccount.php", ScriptedReply::Ok(R"({"code":"FAIL_0038"})"));
    if (c.field) {
      Type(c.field, c.text);
      // Only the round with the new user name needs this reply. In the others no account is asked
      // for, and if it stays queued it gives the next round the same "OK" it expects anyway.
      tp.http.Queue("createaccount.php", ScriptedReply::Ok(R"({"code":"OK"})"));
    }
    Press("subscribescreen/subscribe");
    RunFor(2);
    EXPECT_EQ(tp.http.CountSent("createaccount.php") - accounts, c.accounts);
    EXPECT_EQ(tp.http.CountSent("createcompany.php") - companies, c.companies);
    // The first press stopped at modifycompany.php, before this step, so the one request belongs
    // to the second press.
    EXPECT_EQ(tp.http.CountSent("setproduct.php") - products, 1u);
    const SentRequest& details = *LastSent("modifycompany.php");
    EXPECT_EQ(details.Field("companyid"), "31");
    // Compared with the field as it stands now, so a value changed between the presses must be the
    // one that is sent.
    EXPECT_EQ(details.Field("companyname"), Child("_subscribecompanyname")->FieldText());
    EXPECT_EQ(details.Field("phonenumber"), Child("_telephonenr")->FieldText());
    EXPECT_EQ(details.Field("companytype"), "type0");
    EXPECT_EQ(bufferme::GetString(keys::kLogin), Child("_loginusername")->FieldText());
    EXPECT_FALSE(Shown("subscribescreen"));
    Restart();
  }
}

// Once the details are filled in, only what is left is asked again.
TEST_F(RegistrationTest, AFailedDefaultProductIsAskedAgainAlone) {
  AcceptEverything();
  // Refuses once. The second press gets the standing "OK" from AcceptEverything().
  tp.http.Queue("setproduct.php", ScriptedReply::Ok(R"({"code":"FAIL_0020"})"));
  FillIn(true);
  Press("subscribescreen/subscribe");
  RunFor(1);
  ASSERT_EQ(Message(), kNotCompleted);
  RunFor(6);
  Press("subscribescreen/subscribe");
  RunFor(2);
  EXPECT_EQ(tp.http.CountSent("createaccount.php"), 1u);
  EXPECT_EQ(tp.http.CountSent("createcompany.php"), 1u);
  EXPECT_EQ(tp.http.CountSent("modifycompany.php"), 1u);
  EXPECT_EQ(tp.http.CountSent("setproduct.php"), 2u);
  EXPECT_EQ(bufferme::GetString(keys::kLogin), "newwash");
}

// A lost connection at this last step does not hold back the login, unlike a refusal such as
// FAIL_0020, which keeps the user on the form.
TEST_F(RegistrationTest, ANetworkFailureOfTheDefaultProductStillLogsIn) {
  AcceptEverything();
  tp.http.Always("setproduct.php", ScriptedReply::Refused());
  FillIn(true);
  Press("subscribescreen/subscribe");
  // Long enough for the broker to use up its attempts on the refused connection before the login
  // follows.
  RunFor(200);
  EXPECT_EQ(bufferme::GetString(keys::kLogin), "newwash");
  EXPECT_GE(tp.http.CountSent("authenticate.php"), 1u);
  EXPECT_FALSE(Shown("subscribescreen"));
}

TEST_F(RegistrationTest, CredentialsTheServerWouldRefuseAreSaidBeforeAnythingIsCreated) {
  struct Case {
    const char* user;
    const char* password;
  };
  // Each case passes the rules behind the marks, since the subscribe button can still be pressed.
  // The name of two letters, the password of five and the slash are caught only when the form is
  // sent.
  for (const Case& c : {Case{"ab", "secret-pw1"}, Case{"newwash", "short"}, Case{"new/wash", "secret-pw1"}}) {
    FillIn(false, c.password);
    Type("_loginusername", c.user);
    Press("subscribescreen/subscribe");
    RunFor(0.5);
    EXPECT_EQ(RegistrationRequests(), 0u) << c.user << " " << c.password;
    EXPECT_NE(Message(), "") << c.user;
    // Lets the message run out, so that the next round cannot pass on the text of this one.
    RunFor(6);
  }
}

// On the shipped settings file (and with the demo's server addresses over
// it), the production server opens the public site and the test server the
// test site; another server is public when its address holds the host word.
TEST_F(RegistrationTest, TheLinksOpenTheWebSiteAndTheContactAddress) {
  // If both sites were the same, the checks below could not tell which one was opened.
  ASSERT_NE(tp.build.public_web_site, tp.build.test_web_site);
  for (const bool demo : {false, true}) {
    if (demo) {
      // An empty result means that the settings were accepted. Here the production address is also
      // the beginning of the test address, so the two must be told apart as whole addresses.
      ASSERT_EQ(ApplySettingsText(tp.build, R"({"production_api_url": "http://127.0.0.1:41234",)"
                                            R"( "test_api_url": "http://127.0.0.1:41234/test"})", "demo"), "");
    }
    tp.browser.opened.clear();
    // server_url is shared state read at the moment of the press, so each press must follow its
    // own assignment.
    cameracode::server_url = tp.build.production_api_url;
    Press("subscribescreen/websubscribe");
    cameracode::server_url = tp.build.test_api_url;
    Press("subscribescreen/websubscribe");
    Press("subscribescreen/subcontact");
    EXPECT_EQ(tp.browser.opened, (std::vector<std::string>{tp.build.public_web_site, tp.build.test_web_site,
                                                           "mailto:" + tp.build.contact_email}))
        << (demo ? "demo" : "shipped");
  }
  tp.browser.opened.clear();
  // Neither address is one of the two in the settings. This one holds the host word and opens the
  // public site; the next one lacks it and opens the test site.
  cameracode::server_url = "https://api." + tp.build.server_host_word + "-wash.example";
  Press("subscribescreen/websubscribe");
  cameracode::server_url = "http://10.0.0.7:8080";
  Press("subscribescreen/websubscribe");
  EXPECT_EQ(tp.browser.opened, (std::vector<std::string>{tp.build.public_web_site, tp.build.test_web_site}));
}

class CompanyCheckTest : public testing::WashStationTest {
 protected:
  void SetUp() override { StartApp(); }
  // Runs one check from start to end on the given reply. The flag must be set as soon as the task
  // starts and cleared whatever the reply was. Pass more seconds when the broker has to use up its
  // attempts first.
  void Check(ScriptedReply reply, double seconds = 0.5) {
    tp.http.Queue("getcompany.php", std::move(reply));
    controller->StartTask("CompanyCheck", controller->CompanyCheck());
    EXPECT_TRUE(controller->CompanyCheckRunning);
    RunFor(seconds);
    EXPECT_FALSE(controller->CompanyCheckRunning);
  }
};

TEST_F(CompanyCheckTest, ACarWashRecordRefreshesTheRestrictionAndTheFigures) {
  // The figures come both as quoted text and as plain numbers (washes_yesterday), and both must be
  // read.
  Check(ScriptedReply::Ok(
      R"({"admin":[{"companytype":"type1","restriction":"1","canseestats":"1","washes_today":"3",)"
      R"("washes_yesterday":4,"washes_thismonth":"50","washes_lastmonth":"60","income_today":"99.5",)"
      R"("income_yesterday":"10","income_thismonth":"1000","income_lastmonth":"2000"}]})"));
  EXPECT_EQ(controller->restriction, 1);
  EXPECT_TRUE(controller->AllowStats);
  EXPECT_EQ(controller->stats.washes_yesterday, 4);
  EXPECT_EQ(controller->stats.washes_lastmonth, 60);
  EXPECT_FLOAT_EQ(controller->stats.income_today, 99.5f);
  EXPECT_FLOAT_EQ(controller->stats.income_lastmonth, 2000.0f);
  // Without the right to see income the counts are still read.
  Check(ScriptedReply::Ok(R"({"admin":[{"companytype":"type1","restriction":"x","canseestats":"0","washes_today":"7"}]})"));
  // "x" is no number, so the restriction falls to 0 and does not keep the 1 of the first check.
  EXPECT_EQ(controller->restriction, 0);
  EXPECT_FALSE(controller->AllowStats);
  EXPECT_EQ(controller->stats.washes_today, 7);
  // Still the figure of the first check: without the right the income is left as it was, not set
  // to zero.
  EXPECT_FLOAT_EQ(controller->stats.income_today, 99.5f);
}

// The restriction is read as the login reads it: wholly a 32-bit integer, or 0.
TEST_F(CompanyCheckTest, TheRestrictionIsReadAsAWholeNumber) {
  struct Case {
    const char* text;
    int restriction;
  };
  // Spaces around the number are allowed, but a separator or a fraction makes the whole text count
  // as 0. 99999999999 is above 2147483647 and gives 0 too, not the largest value.
  for (const Case& c : {Case{"2", 2}, Case{" 3 ", 3}, Case{"1,000", 0}, Case{"12.9", 0}, Case{"99999999999", 0}}) {
    // No case expects 7, so a restriction that was not written at all would be noticed.
    controller->restriction = 7;
    Check(ScriptedReply::Ok(std::string(R"({"admin":[{"companytype":"type2","restriction":")") + c.text + R"("}]})"));
    EXPECT_EQ(controller->restriction, c.restriction) << c.text;
  }
}

TEST_F(CompanyCheckTest, EmptyOrUnreadableRepliesChangeNothing) {
  // Values other than zero, so that a reset to the defaults would show as a change.
  controller->restriction = 1;
  controller->stats.washes_today = 5;
  for (const char* reply : {R"({"admin":[]})", "<html>", R"({"admin":"none"})", R"({"code":"FAIL_0016"})"}) {
    Check(ScriptedReply::Ok(reply));
    EXPECT_EQ(controller->restriction, 1) << reply;
    EXPECT_EQ(controller->stats.washes_today, 5) << reply;
    // A reply that arrived but cannot be used is not a network failure, so the error screen stays
    // away.
    EXPECT_FALSE(Shown("errorscreennetwork")) << reply;
  }
}

TEST_F(CompanyCheckTest, ANetworkFailureReturnsToTheLoginScreen) {
  Remember(keys::kLogin, "station");
  Remember(keys::kPassword, "pw-9");
  // Hidden first, so that seeing it at the end proves the check brought it back.
  Find("loginscreen")->SetShown(false);
  // Check() queues a single refusal, which covers one attempt. The standing one refuses the
  // repeated attempts of the broker.
  tp.http.Always("getcompany.php", ScriptedReply::Refused());
  Check(ScriptedReply::Refused(), 200);
  EXPECT_TRUE(Shown("loginscreen"));
  EXPECT_TRUE(Shown("errorscreennetwork"));
  // Both fields are filled from the stored keys, so the user can log in again without typing.
  EXPECT_EQ(Find("loginusername")->FieldText(), "station");
  EXPECT_EQ(Find("loginpassword")->FieldText(), "pw-9");
}

}  // namespace
}  // namespace zw
