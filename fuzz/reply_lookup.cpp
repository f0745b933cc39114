// The reply of the plate lookup ("findplate" to getproducts.php) at a car
// wash: the input is the reply body, read by the lookup flow and shown.
#include "flow_harness.h"

using zw::fuzz::FlowHarness;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static FlowHarness harness("type1");
  harness.Answer("getproducts.php", zw::fuzz::AsText(data, size));
  harness.Find("PlateNumber")->SetFieldTextQuiet("1234567");
  harness.controller().ReadPlateAndRequest();
  harness.RunUntilAnswered();
  harness.BackToWorkingScreen();
  return 0;
}
