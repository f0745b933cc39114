// The plate input: its entry mode (typed or photographed), what each change
// does, the one-second re-check that lights the go button (or starts the
// fleet check), the go button, the clean-up and the alignment of fields for
// the reading direction.

#include "foundation/connection.h"
#include "foundation/devicelog.h"
#include "foundation/localization.h"
#include "foundation/text_readers.h"
#include "platform/scene.h"
#include "shell/cameracode.h"

namespace zw {

void cameracode::SetAutoInput() { plateinputtype = "auto"; }
void cameracode::SetManualInput() { plateinputtype = "manu"; }

void cameracode::PlateValueChanged() {
  const std::string& plate = PlateNumber->FieldText();
  if (!plate.empty()) {
    const std::string lower = ToLowerAscii(plate);
    // Quiet: this handler goes on with the lower-case text itself.
    if (lower != plate) WritePlate(lower, PlateWrite::Quiet);
  }
  const bool has_plate = !PlateNumber->FieldText().empty();
  if (ui.cleanplate->shown() != has_plate) ui.cleanplate->SetShown(has_plate);
  foursecondscheck = 1;
  plateinputtype = "manu";
  RemoveButtons();
  // The buttons went with the edit, so the plate now in the field is checked
  // anew, even when it is the one checked last.
  lastCheckAValueChanged.clear();
}

void cameracode::WritePlate(std::string text, PlateWrite how) {
  PlateNumber->SetFieldTextQuiet(std::move(text));
  // The change event, as the field raises it when typed into: the clear
  // button follows the field and the fleet buttons and go are taken back.
  if (how == PlateWrite::Raising) PlateValueChanged();
}

bool cameracode::PlateBeingHandled() const {
  const std::string& plate = PlateNumber->FieldText();
  if (plate.empty() || plate != handledplate) return false;
  return IsTaskRunning("ExtraLogin") || IsTaskRunning("GetVehiculeInformation") || _GiveServiceButton_working;
}

void cameracode::CleanThePlate() {
  lastCheckAValueChanged.clear();
  WritePlate("");
}

void cameracode::CheckUponAllButtonsBlack() {
  if (foursecondscheck <= 0) return;
  foursecondscheck -= static_cast<float>(time().delta);
  if (foursecondscheck > 0) return;
  foursecondscheck = 0;
  if (ui.AddButton->shown() || ui.DeleteButton->shown() || ui.EditButton->shown()) return;
  if (PlateNumber->FieldText().empty()) return;
  _CheckFleetProductadder = 0;
  foursecondscheck = 1;
  CheckAValueChanged();
}

void cameracode::CheckAValueChanged() {
  const std::string& plate = PlateNumber->FieldText();
  if (PersonalUser && !plate.empty()) {
    RemoveButtons();
    LitGreen();
    return;
  }
  if (IsCarwash() && !plate.empty()) {
    RemoveButtons();
    LitGreen();
  }
  if (!IsFleet()) return;
  if (!plate.empty()) {
    if (plate == lastCheckAValueChanged) return;
    RemoveButtons();
    CheckFleetProduct();
  }
  lastCheckAValueChanged = PlateNumber->FieldText();
}

void cameracode::PlateCleaner() {
  lastCheckAValueChanged.clear();
  if (ui.giftplatenumber_validation) ui.giftplatenumber_validation->SetText(PlateNumber->FieldText());
  // Raising: the buttons of the plate that goes (edit, delete, go...) go with it.
  WritePlate("");
}

void cameracode::PressGoButton() {
  if (GoButtonPress || PlateBeingHandled()) return;
  devicelog::Log("PressGoButton() valid");
  Hide(ui.picturebutton);
  Hide(ui.GoButton);
  GoButtonPress = true;
  ReadPlateAndRequest();
}

void cameracode::ReadPlateAndRequest() {
  handledplate = PlateNumber->FieldText();
  if (PersonalUser) {
    Show(ui.personaltext);
    connection::Log("GetVehiculeInformation called here");
    StartTask("GetVehiculeInformation", GetVehiculeInformation());
    return;
  }
  Hide(ui.personaltext);
  connection::Log("ExtraLogin called here");
  StartTask("ExtraLogin", ExtraLogin());
}

void cameracode::LitGreen() {
  const std::string& plate = PlateNumber->FieldText();
  if (plate != lastplateLitGreen) StartGetMaintenance();
  lastplateLitGreen = plate;
  if (ui.GoButton->shown() || GoButtonPress || restriction != 0 || PlateBeingHandled()) return;
  ui.GoButton->SetShown(true);
}

namespace {
TextAlign ReadingAlign() { return localization::lefttoright ? TextAlign::MiddleLeft : TextAlign::MiddleRight; }

void AlignLabels(SceneObject& o, TextAlign align) {
  for (const auto& child : o.children()) {
    if (child->kind() == ObjectKind::Label && child->shown() && child->name() != "title") child->label.align = align;
    AlignLabels(*child, align);
  }
}
}  // namespace

void cameracode::R2L(SceneObject* field) {
  if (!field) return;
  for (const char* name : {"Placeholder", "Text"}) {
    if (SceneObject* label = field->FindInChildren(name)) label->label.align = ReadingAlign();
  }
}

void cameracode::R2LDrop(SceneObject* dropdown) {
  if (!dropdown) return;
  AlignLabels(*dropdown, ReadingAlign());
  SceneObject* right = dropdown->FindInChildren("Arrowr");
  SceneObject* left = dropdown->FindInChildren("Arrowl");
  if (right) right->SetShown(localization::lefttoright);
  if (left) left->SetShown(!localization::lefttoright);
}

}  // namespace zw
