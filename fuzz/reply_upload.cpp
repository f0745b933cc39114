// The readings of a plate photo ("licenseupload.php"): the photo button
// takes a picture of the fake camera's frame and sends it; the input is the
// reply body, from which the plate is chosen and looked up.
#include "flow_harness.h"

using zw::fuzz::FlowHarness;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static FlowHarness harness("type1", /*camera=*/true);
  harness.Answer("licenseupload.php", zw::fuzz::AsText(data, size));
  harness.Click("picturebutton");
  harness.RunUntilAnswered();
  harness.BackToWorkingScreen();
  harness.controller().pictureunderpressure = false;
  return 0;
}
