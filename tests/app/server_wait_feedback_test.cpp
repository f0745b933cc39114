// What the user sees while the application waits for the server: the busy
// overlay over the login, the "please wait" of the fleet plate check under
// the plate field (the field stays usable) and of the two lists (wash
// history, car stock); each goes when the reply is in, whatever it says, or
// the network failed.
#include <gtest/gtest.h>

#include <string>

#include "fleet/convasswitcher.h"
#include "fleet_fixture.h"
#include "platform/testing/scripted_http.h"

namespace zw {
namespace {

constexpr const char* kAccepted = R"({"code":"OK","valid":"1","invalidhours":"12","invalidphotohours":"2"})";
constexpr const char* kCompany =
    R"({"code":"OK","admin":[{"companyid":"42","name":"Shine","companytype":"type1","alphanum":"0"}]})";

class LoginWaitTest : public testing::ControllerTest {
 protected:
  void Login() {
    app->scene().TypeInto(*Find("loginusername"), "station");
    app->scene().TypeInto(*Find("loginpassword"), "pw");
    app->scene().Click(*Find("loginbutton"));
  }
};

TEST_F(LoginWaitTest, TheBusyOverlayCoversTheLoginUntilTheCompanyIsIn) {
  StartApp();
  tp.http.Queue("authenticate.php", ScriptedReply::Ok(kAccepted).AfterSeconds(3));
  tp.http.Queue("getcompany.php", ScriptedReply::Ok(kCompany).AfterSeconds(3));
  Login();
  RunFor(1);
  EXPECT_TRUE(Shown("bigmask"));
  RunFor(3);
  EXPECT_TRUE(Shown("bigmask"));  // the company record is still on its way
  RunFor(3);
  EXPECT_FALSE(Shown("bigmask"));
  EXPECT_FALSE(Shown("loginscreen"));
}

TEST_F(LoginWaitTest, TheBusyOverlayGoesWhenTheLoginFails) {
  const struct {
    const char* what;
    ScriptedReply reply;
  } cases[] = {
      {"wrong password", ScriptedReply::Ok("ERROR incorrect password")},
      {"refused", ScriptedReply::Ok(R"({"code":"FAIL_0001"})")},
      {"no connection", ScriptedReply::Refused()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    tp.http.Queue("authenticate.php", ScriptedReply(c.reply).AfterSeconds(2));
    if (!app) StartApp();
    Login();
    RunFor(1);
    EXPECT_TRUE(Shown("bigmask"));
    RunFor(2);
    EXPECT_FALSE(Shown("bigmask"));
    EXPECT_TRUE(Shown("loginscreen"));
    Find("errorscreennetwork")->SetShown(false);
    RunFor(6);  // the login message goes
  }
}

class PlateCheckWaitTest : public testing::FleetTest {};

TEST_F(PlateCheckWaitTest, PleaseWaitShowsUnderThePlateWhileItsCheckRuns) {
  const struct {
    const char* what;
    ScriptedReply reply;
  } cases[] = {
      {"unknown plate", ScriptedReply::Ok(R"({"code":"OK","products":[]})")},
      {"refused", ScriptedReply::Ok(R"({"code":"FAIL_0099"})")},
      {"no connection", ScriptedReply::Refused()},
  };
  std::string plate = "1234560";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    tp.http.Queue("getproducts.php", ScriptedReply(c.reply).AfterSeconds(3));
    plate.back() = char(plate.back() + 1);
    app->scene().TypeInto(*Find("PlateNumber"), plate);
    RunFor(2);
    EXPECT_TRUE(Shown("platecheckwait"));
    EXPECT_FALSE(Shown("blackmask"));  // the field stays usable
    RunFor(3);
    EXPECT_FALSE(Shown("platecheckwait"));
    Find("errorscreen")->SetShown(false);
  }
}

class ListWaitTest : public testing::FleetTest {};

// Each list of the front canvas says "please wait" in the place of its
// empty-list notice until its reply is in, whatever it says.
TEST_F(ListWaitTest, PleaseWaitShowsInEachListUntilItsReplyIsIn) {
  const struct {
    const char* list;
    const char* endpoint;
    const char* wait;
    const char* empty;
    const char* empty_reply;
    void (convasswitcher::*open)();
  } lists[] = {
      {"wash history", "getservices.php", "washhistory/historywait", "washhistory/emptylist",
       R"({"code":"OK","services":[]})", &convasswitcher::ShowWashes},
      {"car stock", "getproducts.php", "carstock/carstockwait", "carstock/emptylist",
       R"({"code":"OK","products":[]})", &convasswitcher::ShowMyCars},
  };
  for (const auto& l : lists) {
    const struct {
      const char* what;
      ScriptedReply reply;
    } cases[] = {
        {"empty list", ScriptedReply::Ok(l.empty_reply)},
        {"unreadable", ScriptedReply::Ok("<html>")},
        {"no connection", ScriptedReply::Refused()},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(l.list) + ", " + c.what);
      tp.http.Queue(l.endpoint, ScriptedReply(c.reply).AfterSeconds(3));
      ASSERT_NE(convasswitcher::myself, nullptr);
      (convasswitcher::myself->*l.open)();
      RunFor(1);
      ASSERT_NE(Find(l.wait), nullptr);
      EXPECT_TRUE(Shown(l.wait));
      EXPECT_FALSE(Shown(l.empty));  // not yet known to be empty
      RunFor(3);
      EXPECT_FALSE(Shown(l.wait));
    }
  }
}

}  // namespace
}  // namespace zw
