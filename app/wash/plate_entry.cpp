// The plate input: the re-check of its text, the go button, the clean-up and
// the alignment of fields for the reading direction.
#include "foundation/localization.h"
#include "shell/cameracode.h"

namespace zw {

// The plate-entry watch joins with the plate lookup; nothing to re-check yet.
void cameracode::CheckUponAllButtonsBlack() {}

void cameracode::PlateCleaner() {
  lastCheckAValueChanged.clear();
  if (ui.giftplatenumber_validation) ui.giftplatenumber_validation->SetText(PlateNumber->FieldText());
  PlateNumber->SetFieldTextQuiet("");
}

void cameracode::LitGreen() {
  const std::string& plate = PlateNumber->FieldText();
  if (plate != lastplateLitGreen) StartGetMaintenance();
  lastplateLitGreen = plate;
  if (ui.GoButton->shown() || GoButtonPress || restriction != 0) return;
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
