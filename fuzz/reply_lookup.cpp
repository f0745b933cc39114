// The reply of the plate lookup ("findplate" to getproducts.php) at a car
// wash: the input is the reply body, read by the lookup flow and shown. The
// lookup starts as the extra login of the go button starts it once the
// station's login is confirmed (the station stays logged in between inputs).
#include "flow_harness.h"

using zw::fuzz::FlowHarness;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static FlowHarness harness("type1");
  harness.Answer("getproducts.php", zw::fuzz::AsText(data, size));
  harness.Find("PlateNumber")->SetFieldTextQuiet("1234567");
  zw::cameracode& c = harness.controller();
  c.handledplate = "1234567";
  c.StartTask("GetVehiculeInformation", c.GetVehiculeInformation());
  harness.RunUntilAnswered();
  harness.BackToWorkingScreen();
  return 0;
}
