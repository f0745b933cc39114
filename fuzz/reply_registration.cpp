// The registration of a new company: the account, the company, its details
// and its first product, each answered with the input as the reply body;
// a registration that succeeds logs in, and is logged out for the next input.
// The buttons' handlers are called as their clicks call them.
#include "flow_harness.h"

using zw::fuzz::FlowHarness;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static FlowHarness harness(nullptr);
  harness.Answer(std::vector<std::string>{"createaccount.php", "createcompany.php", "modifycompany.php", "setproduct.php"},
                 zw::fuzz::AsText(data, size));
  zw::cameracode& c = harness.controller();
  if (!harness.OnLoginScreen()) harness.Find("loginscreen")->SetShown(true);
  c.SubscribeUser();
  if (size % 2) {
    c.PressGreyFleet();
  } else {
    c.PressGreyCarwash();
  }
  for (const char* field : {"_loginusername", "_loginpassword", "_loginpassword2", "_telephonenr",
                            "_subscribecompanyname"}) {
    const char* text = field[1] == 't' ? "0521112222" : field[6] == 'p' ? "secret-pw1" : "newwash";
    harness.Type((std::string("subscribescreen/") + field).c_str(), text);
  }
  zw::SceneObject* agreement = harness.Find("subscribescreen/_agreement");
  if (!agreement->toggle_on) harness.scene().SetToggle(*agreement, true);
  c.SubscribeNow();
  harness.RunUntilAnswered();  // the four steps, and the login of a registration that succeeds
  if (!harness.OnLoginScreen()) {
    harness.Answer(std::vector<std::string>{}, "");
    c.LogOut();
    harness.RunUntilAnswered();
  }
  c.ExitSubscribeUser();
  harness.BackToWorkingScreen();
  return 0;
}
