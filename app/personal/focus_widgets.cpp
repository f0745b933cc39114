// Input focus: the handlers that move the keyboard focus into a field, and
// the fleet menu's help.
#include "platform/scene.h"
#include "shell/cameracode.h"

namespace zw {

namespace {
// Makes `field` the field being edited, as a pointer click on it would,
// without counting as a touch of the screen. Its select handler is not
// raised, so a focus handler bound there cannot call itself again.
void SelectAndClick(Scene& scene, SceneObject* field) {
  if (!field || field->destroyed()) return;
  scene.Focus(field);
}
}  // namespace

Task<> cameracode::ForceFocus(SceneObject* field) {
  // Through another field first, so that a field that already has the focus
  // is entered afresh.
  SelectAndClick(scene(), ui.losefocus);
  co_await NextFrame();
  SelectAndClick(scene(), field);
}

void cameracode::Focus(SceneObject* field) { StartTask("ForceFocus", ForceFocus(field)); }

void cameracode::_Focus_LoginName() { Focus(ui.loginusername); }
void cameracode::_Focus_LoginPassword() { Focus(ui.loginpassword); }
void cameracode::_Focus_Licenseplate() { Focus(PlateNumber); }
void cameracode::_Focus_Platenumber() { Focus(PlateNumber); }
void cameracode::_Focus_Day() { Focus(ui.day); }
void cameracode::_Focus_Month() { Focus(ui.month); }
void cameracode::_Focus_Year() { Focus(ui.year); }
void cameracode::_Focus_Validationcode() { Focus(ui.validationcode); }
void cameracode::_Focus_Editplate() { Focus(ui.EditPlate); }
void cameracode::_Focus_Editcategory() { Focus(ui.EditCategory); }
void cameracode::_Focus_EditPhone() { Focus(ui.EditPhone); }
void cameracode::_Focus_Nrofservices() { Focus(ui.nrofservices); }
void cameracode::_Focus_Phone() { Focus(ui.phonenr); }
void cameracode::_Focus_Email() { Focus(ui.email); }

void cameracode::ShowHelpPanel() {
  ui.topmenu_fleet->SetShown(false);
  StartTask("PanelHowToAddPlate", PanelHowToAddPlate());
}

}  // namespace zw
