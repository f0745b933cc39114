// The price list of the personal customer ("buyservice.php?command=get"):
// the input is its reply body; the order screen's buttons are set from it.
#include "flow_harness.h"

using zw::fuzz::FlowHarness;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static FlowHarness harness(nullptr);
  static const bool personal = [] {
    harness.controller().SelectPersonalUser();
    harness.RunFor(0.2);
    return true;
  }();
  (void)personal;
  harness.Answer("buyservice.php", zw::fuzz::AsText(data, size));
  harness.controller().StartTask("GetPrices", harness.controller().GetPrices());
  harness.RunUntilAnswered();
  harness.controller().UpdateBuyButtons();
  harness.controller().PersonalBuyService(1 + static_cast<int>(size % 4));
  harness.RunFor(0.05);
  harness.BackToWorkingScreen();
  return 0;
}
