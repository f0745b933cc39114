// The lists of the fleet menu: the car stock ("getproducts.php") and the wash
// history ("getservices.php"); the input is the reply body of both, each
// list opened from the menu as the manager opens it.
#include "flow_harness.h"

using zw::fuzz::FlowHarness;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static FlowHarness harness("type0");
  harness.Answer(std::vector<std::string>{"getproducts.php", "getservices.php"}, zw::fuzz::AsText(data, size));
  harness.Click("menubutton");
  harness.Click("carstockbutton");
  harness.RunUntilAnswered();
  harness.Click("carstockclose");
  harness.Click("menubutton");
  harness.Click("washhistorybutton");
  harness.RunUntilAnswered();
  harness.Click("washhistoryclose");
  harness.BackToWorkingScreen();
  return 0;
}
