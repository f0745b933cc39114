// The company record ("getcompany.php"): the input is its reply body, read
// once by a login and once by the company check of a logged-in station.
#include "flow_harness.h"

using zw::fuzz::FlowHarness;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static FlowHarness harness(nullptr);
  harness.Answer("getcompany.php", zw::fuzz::AsText(data, size));
  if (!harness.OnLoginScreen()) harness.Find("loginscreen")->SetShown(true);
  harness.Type("loginusername", "station");
  harness.Type("loginpassword", "pw");
  harness.controller().LoginCLick();  // the login button's handler
  harness.RunUntilAnswered();  // the login, and the company record that follows it
  harness.controller().StartTask("CompanyCheck", harness.controller().CompanyCheck());
  harness.RunUntilAnswered();
  if (!harness.OnLoginScreen()) {
    harness.Answer(std::vector<std::string>{}, "");
    harness.controller().LogOut();
    harness.RunUntilAnswered();
  }
  harness.BackToWorkingScreen();
  return 0;
}
