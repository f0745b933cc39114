// The lists of the fleet menu: the car stock ("getproducts.php", inputs of
// even length) and the wash history ("getservices.php", inputs of odd
// length); the input is the reply body, the list opened from the menu and
// closed again as the manager does it (the buttons' handlers called as
// their clicks call them).
#include "fleet/carstock.h"
#include "fleet/washhistory.h"
#include "flow_harness.h"

using zw::fuzz::FlowHarness;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static FlowHarness harness("type0");
  static zw::carstock* stock = harness.Find("carstock")->Get<zw::carstock>();
  static zw::washhistory* history = harness.Find("washhistory")->Get<zw::washhistory>();
  harness.Answer(std::vector<std::string>{"getproducts.php", "getservices.php"}, zw::fuzz::AsText(data, size));
  zw::cameracode& c = harness.controller();
  c.SetTopMenuLogout();
  if (size % 2 == 0) {
    c.GotoFleetWebsite();
    harness.RunUntilAnswered();
    stock->CloseToMain();
  } else {
    c.GotoServicesWebsite();
    harness.RunUntilAnswered();
    history->CloseToMain();
  }
  harness.BackToWorkingScreen();
  return 0;
}
