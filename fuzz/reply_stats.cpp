// The statistics: the count of washes ("stats.php") and the figures of the
// menu, read from the company record ("getcompany.php") that the menu asks
// for again; the input is the reply body of both.
#include "flow_harness.h"

using zw::fuzz::FlowHarness;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static FlowHarness harness("type1");
  harness.Answer(std::vector<std::string>{"stats.php", "getcompany.php"}, zw::fuzz::AsText(data, size));
  // The count and the menu's figures, each flow of its own, asked at once.
  harness.controller().StartTask("GetCarWashes", harness.controller().GetCarWashes());
  harness.controller().StartTask("FetchAndShowData", harness.controller().FetchAndShowData());
  harness.RunUntilAnswered();
  harness.BackToWorkingScreen();
  return 0;
}
