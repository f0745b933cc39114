// The confirmation screen "validationsceen" that a save, a deletion, a gift
// or a gift removal leaves up: its close button, and the waiter that closes
// it by itself seven seconds after a gift.
#include "shell/cameracode.h"

namespace zw {

void cameracode::CloseValidationScreen() {
  StopTask("CloseValidationScreenWaiter");
  PlateCleaner();
  Hide(ui.validationsceen);
  QuitButton();
}

Task<> cameracode::CloseValidationScreenWaiter() {
  co_await Seconds(7);
  CloseValidationScreen();
}

}  // namespace zw
