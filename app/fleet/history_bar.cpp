#include "fleet/history_bar.h"

#include <string>

#include "fleet/convasswitcher.h"
#include "fleet/list_rows.h"
#include "foundation/devicelog.h"
#include "platform/scene.h"
#include "platform/scene_object.h"
#include "shell/cameracode.h"

namespace zw {

const HandlerTable& HistoryBar::StaticHandlers() {
  static const HandlerTable table = HandlerTable()
                                        .Add("ClickEdit", &HistoryBar::ClickEdit)
                                        .Add("ClickDelete", &HistoryBar::ClickDelete)
                                        .Add("ClickedLine", &HistoryBar::ClickedLine);
  return table;
}

void HistoryBar::ClickEdit() { ActOnPlate("EditProduct"); }
void HistoryBar::ClickDelete() { ActOnPlate("DeleteProduct"); }

void HistoryBar::ActOnPlate(std::string_view handler) {
  SceneObject* label = listrows::CellLabel(object(), "CarPlate");
  cameracode* controller = cameracode::myself;
  if (label && controller && cameracode::PlateNumber) {
    cameracode::PlateNumber->SetFieldTextQuiet(label->text());
    // As typing would: the new plate resets the buttons and is checked again.
    controller->PlateValueChanged();
    HandlerRef ref{std::string(cameracode::kClassName), std::string(handler), ""};
    if (!scene().Invoke(ref, &controller->object(), {})) {
      devicelog::Log("HistoryBar: the controller has no handler " + std::string(handler));
    }
  }
  if (convasswitcher::myself) convasswitcher::myself->QuitFrontCanvas();
}

}  // namespace zw
