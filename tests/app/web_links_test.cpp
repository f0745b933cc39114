// The web links on the shipped screen: the map on the public or the test web
// site, the home page, the terms and the privacy policy, through the test
// platform's recording browser.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controller_fixture.h"
#include "foundation/devicelog.h"

namespace zw {
namespace {

class WebLinksTest : public testing::ControllerTest {
 protected:
  // The maintenance reply is set before StartApp, so it is there for whatever the start requests.
  void SetUp() override {
    tp.http.Always("maint.txt", ScriptedReply::Ok("open"));
    StartApp();
  }
  // A failed assertion leaves only Press, not the test, so the path is printed to tell which
  // button was missed.
  void Press(const char* path) { ASSERT_TRUE(app->scene().Click(*Find(path))) << path; }
  const std::vector<std::string>& Opened() { return tp.browser.opened; }
  std::string DeviceLog() {
    std::string text;
    // Picks the log by the virtual clock's current day; a log that cannot be read counts as empty.
    return tp.files.Read(devicelog::FileNameFor(tp.clock.LocalNow()), text) ? text : "";
  }
};

TEST_F(WebLinksTest, TheLoginScreenLinksOpenThePublicWebSite) {
  Press("loginscreen/websitebutton");
  Press("loginscreen/privacybutton");
  Press("loginscreen/directmapaccess");
  const std::string& site = tp.build.public_web_site;
  // With an empty site the comparison below would still pass on bare suffixes, so this is ruled
  // out first.
  ASSERT_FALSE(site.empty());
  EXPECT_EQ(Opened(), (std::vector<std::string>{site, site + "/privacypolicy.html", site + "/index_map.html?app=1"}));
}

TEST_F(WebLinksTest, TheTermsAndBothPrivacyButtonsOpenTheirDocuments) {
  controller->Show_terms();
  controller->Show_privacy();
  controller->PrivacyPolicy();
  const std::string& site = tp.build.public_web_site;
  EXPECT_EQ(Opened(), (std::vector<std::string>{site + "/graphics/zelvora_tandc_he.pdf", site + "/privacypolicy.html",
                                                site + "/privacypolicy.html"}));
}

TEST_F(WebLinksTest, WithTheTestServerTheMapOpensOnTheTestSiteAndTheOtherLinksDoNot) {
  // The server address in use decides the map's site, whereas the home page stays on the public
  // one.
  cameracode::server_url = tp.build.test_api_url;
  // The position text does not appear in the expected address, and opening the map leaves the
  // field empty.
  Find("personalscreen/geopostext")->SetText("&lat=1&lon=2");
  controller->OpenMap();
  controller->GotoZelvoraWebsite();
  // If both sites were the same, the comparison could not tell them apart.
  ASSERT_NE(tp.build.test_web_site, tp.build.public_web_site);
  EXPECT_EQ(Opened(), (std::vector<std::string>{tp.build.test_web_site + "/index_map.html?app=1", tp.build.public_web_site}));
  EXPECT_EQ(Find("personalscreen/geopostext")->text(), "");
  EXPECT_NE(DeviceLog().find("_OpenMap"), std::string::npos);
}

TEST_F(WebLinksTest, ABrowserThatCannotOpenTheAddressIsLoggedAndNothingElseHappens) {
  tp.browser.failure = "no handler for https";
  controller->GotoZelvoraWebsite();
  // The recording browser notes the address even when it reports a failure, so one entry means one
  // attempt.
  EXPECT_EQ(Opened().size(), 1u);
  EXPECT_NE(DeviceLog().find("no handler for https"), std::string::npos);
  tp.platform.browser = nullptr;  // a platform without a browser
  controller->Show_privacy();
  // The count stays at one because the second call has no browser to reach; only the log shows it.
  EXPECT_EQ(Opened().size(), 1u);
  EXPECT_NE(DeviceLog().find("no system browser"), std::string::npos);
}

}  // namespace
}  // namespace zw
