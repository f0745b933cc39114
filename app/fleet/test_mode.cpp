// The test-mode button.
#include "foundation/devicelog.h"
#include "platform/clock.h"
#include "platform/device.h"
#include "platform/platform.h"
#include "shell/cameracode.h"

namespace zw {

// The first five presses turn the mode on; five more while it is on also send the log, because
// cheatactive is tested before it is set.
void cameracode::CheatButton() {
  ++cheatcode;
  lastCheatDate = platform().clock->LocalNow().ToOADate();
  if (cheatcode < 5) return;
  if (platform().device) platform().device->Vibrate();
  if (cheatactive && devicelog::myself) devicelog::myself->SendLog();
  devicelog::Log("CheatButton Was pressed 5 times");
  cheatactive = true;
  cheatcode = 0;
}

}  // namespace zw
