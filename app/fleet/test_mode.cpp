// The test-mode button.
#include "shell/cameracode.h"

namespace zw {

void cameracode::CheatOn() { Show(ui.cheatcodeButton); }
void cameracode::CheatOff() { Hide(ui.cheatcodeButton); }

}  // namespace zw
