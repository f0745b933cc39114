// The registration of a new company: the account, the company, its details
// and its first product, each answered with the input as the reply body;
// a registration that succeeds logs in, and is logged out for the next input.
#include "flow_harness.h"

using zw::fuzz::FlowHarness;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static FlowHarness harness(nullptr);
  harness.Answer(std::vector<std::string>{"createaccount.php", "createcompany.php", "modifycompany.php", "setproduct.php"},
                 zw::fuzz::AsText(data, size));
  if (!harness.OnLoginScreen()) harness.Find("loginscreen")->SetShown(true);
  harness.Click("loginscreen/subscribebutton");
  zw::SceneObject* screen = harness.Find("subscribescreen");
  harness.Click(size % 2 ? "subscribescreen/fleetselectgrey" : "subscribescreen/carwashselectgrey");
  for (const char* field : {"_loginusername", "_loginpassword", "_loginpassword2", "_telephonenr",
                            "_subscribecompanyname"}) {
    const char* text = field[1] == 't' ? "0521112222" : field[6] == 'p' ? "secret-pw1" : "newwash";
    harness.scene().TypeInto(*screen->FindInChildren(field), text);
  }
  harness.scene().SetToggle(*screen->FindInChildren("_agreement"), true);
  harness.controller().SubscribeNow();
  harness.RunUntilAnswered();  // the four steps, and the login of a registration that succeeds
  if (!harness.OnLoginScreen()) {
    harness.Answer(std::vector<std::string>{}, "");
    harness.controller().LogOut();
    harness.RunUntilAnswered();
  }
  harness.Click("subscribescreen/subscribeheader/exitsubscribe");
  harness.BackToWorkingScreen();
  return 0;
}
