// The replies of the login ("authenticate.php"): the input is the reply
// body of a login from the login screen; an accepted login is logged out
// again (its reply is the input too) for the next input.
#include "flow_harness.h"

using zw::fuzz::FlowHarness;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static FlowHarness harness(nullptr);
  harness.Answer("authenticate.php", zw::fuzz::AsText(data, size));
  if (!harness.OnLoginScreen()) harness.Find("loginscreen")->SetShown(true);
  harness.Type("loginusername", "station");
  harness.Type("loginpassword", "pw");
  harness.controller().LoginCLick();  // the login button's handler
  harness.RunUntilAnswered();  // the login, and the company record that follows an accepted one
  if (!harness.OnLoginScreen()) {
    harness.controller().LogOut();
    harness.RunUntilAnswered();
  }
  harness.BackToWorkingScreen();
  return 0;
}
