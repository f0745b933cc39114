// The fleet action buttons.
#include "shell/cameracode.h"

namespace zw {

void cameracode::RemoveButtons() {
  for (SceneObject* b : {ui.GiftButton, ui.DeleteGift, ui.AddButton, ui.AddExistingButton, ui.EditButton,
                         ui.DeleteButton, ui.GoButton}) {
    Hide(b);
  }
  GoButtonPress = false;
}

}  // namespace zw
