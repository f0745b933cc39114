// The buttons that the start-up, the plate entry, the service and the fleet
// flows hide and show together: the plate's action buttons and the
// test-mode button.
#include "shell/cameracode.h"

namespace zw {

void cameracode::RemoveButtons() {
  for (SceneObject* b : {ui.GiftButton, ui.DeleteGift, ui.AddButton, ui.AddExistingButton, ui.EditButton,
                         ui.DeleteButton, ui.GoButton}) {
    Hide(b);
  }
  GoButtonPress = false;
}

void cameracode::CheatOn() { Show(ui.cheatcodeButton); }
void cameracode::CheatOff() { Hide(ui.cheatcodeButton); }

}  // namespace zw
