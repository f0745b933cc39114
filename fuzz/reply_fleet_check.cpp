// The fleet check of a typed plate ("findplatefleet" to getproducts.php):
// the input is its reply body, read by the check that sets the fleet buttons
// and the editor's vehicle.
#include "flow_harness.h"

using zw::fuzz::FlowHarness;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static FlowHarness harness("type0");
  harness.Answer("getproducts.php", zw::fuzz::AsText(data, size));
  harness.Find("PlateNumber")->SetFieldTextQuiet("1234567");
  harness.controller().StartTask("_CheckFleetProduct", harness.controller()._CheckFleetProduct());
  harness.RunUntilAnswered();
  // The editor opened on the vehicle read, as the edit button opens it.
  harness.controller().EditProduct();
  harness.RunFor(0.05);
  harness.BackToWorkingScreen();
  return 0;
}
