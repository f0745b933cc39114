#include "fleet/history_bar.h"

#include <string>

#include <nlohmann/json.hpp>

#include "fleet/carstock.h"
#include "fleet/convasswitcher.h"
#include "fleet/list_rows.h"
#include "foundation/server_api.h"
#include "platform/scene_object.h"
#include "shell/cameracode.h"

namespace zw {

namespace {

// The car stock's record of `plate` (not the default product), or null.
nlohmann::json StockRecordOf(const std::string& plate) {
  if (!carstock::myself || !carstock::myself->injson.is_object()) return nullptr;
  const nlohmann::json& reply = carstock::myself->injson;
  const nlohmann::json* products = ListOf(reply, "products");
  if (!products) return nullptr;
  for (const auto& record : *products) {
    if (record.is_object() && TextOf(record, "productidentifier") == plate) return record;
  }
  return nullptr;
}

// Writes the row's plate into the plate input as typing would (the new plate
// resets the buttons and is checked again); null when it cannot.
cameracode* PlateIntoInput(SceneObject& row, std::string& plate) {
  SceneObject* label = listrows::CellLabel(row, "CarPlate");
  cameracode* controller = cameracode::myself;
  if (!label || !controller || !cameracode::PlateNumber) return nullptr;
  plate = label->text();
  controller->WritePlate(plate);
  return controller;
}

void BackToMain() {
  if (convasswitcher::myself) convasswitcher::myself->QuitFrontCanvas();
}

}  // namespace

const HandlerTable& HistoryBar::StaticHandlers() {
  static const HandlerTable table = HandlerTable()
                                        .Add("ClickEdit", &HistoryBar::ClickEdit)
                                        .Add("ClickDelete", &HistoryBar::ClickDelete)
                                        .Add("ClickedLine", &HistoryBar::ClickedLine);
  return table;
}

void HistoryBar::ClickEdit() {
  std::string plate;
  if (cameracode* controller = PlateIntoInput(object(), plate)) {
    // The editor fills itself from the loaded products; the row's own record
    // stands there, so it never shows the vehicle of an earlier check.
    nlohmann::json record = StockRecordOf(plate);
    if (record.is_object()) controller->lastloadedproducts = nlohmann::json::array({record});
    controller->EditProduct();
  }
  BackToMain();
}

void HistoryBar::ClickDelete() {
  std::string plate;
  if (cameracode* controller = PlateIntoInput(object(), plate)) controller->DeleteProduct();
  BackToMain();
}

}  // namespace zw
