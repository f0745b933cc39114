// The company record ("getcompany.php"): the input is its reply body, read
// by a login (inputs of even length; an accepted one is logged out again)
// or by the company check of the station (inputs of odd length), so that
// only half the inputs pay for a whole login.
#include "flow_harness.h"

using zw::fuzz::FlowHarness;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static FlowHarness harness(nullptr);
  harness.Answer("getcompany.php", zw::fuzz::AsText(data, size));
  zw::cameracode& c = harness.controller();
  if (size % 2 == 0) {
    if (!harness.OnLoginScreen()) harness.Find("loginscreen")->SetShown(true);
    harness.Type("loginusername", "station");
    harness.Type("loginpassword", "pw");
    c.LoginCLick();  // the login button's handler
    harness.RunUntilAnswered();  // the login, and the company record that follows it
    if (!harness.OnLoginScreen()) {
      harness.Answer(std::vector<std::string>{}, "");
      c.LogOut();
      harness.RunUntilAnswered();
    }
  } else {
    c.StartTask("CompanyCheck", c.CompanyCheck());
    harness.RunUntilAnswered();
  }
  harness.BackToWorkingScreen();
  return 0;
}
