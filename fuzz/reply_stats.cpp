// The statistics: the count of washes ("stats.php", inputs of even length)
// and the figures of the menu, read from the company record
// ("getcompany.php") that the menu asks for again (inputs of odd length);
// the input is the reply body of both.
#include "flow_harness.h"

using zw::fuzz::FlowHarness;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static FlowHarness harness("type1");
  harness.Answer(std::vector<std::string>{"stats.php", "getcompany.php"}, zw::fuzz::AsText(data, size));
  zw::cameracode& c = harness.controller();
  if (size % 2 == 0) {
    c.StartTask("GetCarWashes", c.GetCarWashes());
  } else {
    c.StartTask("FetchAndShowData", c.FetchAndShowData());
  }
  harness.RunUntilAnswered();
  harness.BackToWorkingScreen();
  return 0;
}
