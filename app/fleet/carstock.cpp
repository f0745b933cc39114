#include "fleet/carstock.h"

#include <string>

#include "fleet/convasswitcher.h"
#include "fleet/list_rows.h"
#include "foundation/server_api.h"
#include "foundation/text_readers.h"
#include "platform/scene.h"
#include "platform/scene_object.h"
#include "shell/cameracode.h"

namespace zw {

namespace {

// The company's default product: the first record marked "<<default>>";
// failing that, the reply's "default" object; null when there is neither.
nlohmann::json FindDefault(const nlohmann::json& reply, const nlohmann::json& products) {
  for (const auto& record : products) {
    if (Contains(TextOf(record, "productidentifier"), kDefaultMarker)) return record;
  }
  if (reply.contains("default") && reply["default"].is_object()) return reply["default"];
  return nullptr;
}

// The record's value of `key`, the default product's when it is "0".
std::string Defaulted(const nlohmann::json& record, const nlohmann::json& def, const char* key) {
  std::string value = TextOf(record, key);
  if (value == "0" && def.is_object()) return TextOf(def, key);
  return value;
}

}  // namespace

const HandlerTable& carstock::StaticHandlers() {
  static const HandlerTable table = HandlerTable()
                                        .Add("Display", &carstock::Display)
                                        .Add("Close", &carstock::Close)
                                        .Add("CloseToMain", &carstock::CloseToMain)
                                        .Add("ClickAddNewPlate", &carstock::ClickAddNewPlate);
  return table;
}

void carstock::ClickAddNewPlate() {
  if (cameracode* controller = cameracode::myself) {
    controller->StartTask("PanelHowToAddPlate", controller->PanelHowToAddPlate());
  }
  if (convasswitcher::myself) convasswitcher::myself->QuitFrontCanvas();
}

std::string carstock::GetTypeString(const std::string& pp) { return cameracode::GetTypeStringLogical(pp); }
std::string carstock::GetServiceString(const std::string& pp) { return cameracode::GetServiceStringLogical(pp); }

void carstock::GetLastCars() { StartTask("_GetLastCars", _GetLastCars()); }

Task<> carstock::_GetLastCars() {
  ServerForm form;
  form.Add("companyid", cameracode::serviceprovider);
  listrows::LoadWait wait(object(), "carstockwait");
  listrows::HideLoadFailure(object());
  const ServerReply reply = co_await cameracode::Post(endpoint::kGetProducts, std::move(form));
  wait.End();
  if (listrows::AcceptListReply(object(), reply, "products", "_GetLastCars()")) injson = reply.json;
  Display();
}

void carstock::Display() {
  if (!injson.is_object()) return;
  CarPlateTitleField = object().FindInChildren("CarPlateTitleField");
  listrows::DestroyRows(object(), "HistoryBar");
  static const nlohmann::json kNone = nlohmann::json::array();
  const nlohmann::json* listed = ListOf(injson, "products");
  const nlohmann::json& products = listed ? *listed : kNone;
  const nlohmann::json def = FindDefault(injson, products);
  SceneObject* empty = object().FindInChildren("emptylist");
  SceneObject* content = object().FindInChildren("CarbarContent");
  if (empty) empty->SetShown(true);
  if (!content) return;
  const std::string filter = CarPlateTitleField ? CarPlateTitleField->FieldText() : "";
  int number = 1;
  bool plain = true;
  for (const auto& record : products) {
    if (!record.is_object()) continue;
    const std::string plate = TextOf(record, "productidentifier");
    if (!listrows::PassesFilter(plate, filter) || Contains(plate, kDefaultMarker)) continue;
    if (empty && empty->shown()) empty->SetShown(false);
    SceneObject* row = scene().Instantiate("carbar", *content);
    if (!row) return;
    if (plain) {
      plain = false;
    } else {
      listrows::Whiten(*row, {"CarCarType", "CarServiceType", "CarPlate", "CarCategory", "CarNumber", "iconedit",
                              "icondelete", "CarCarNumber"});
      plain = true;
    }
    listrows::SetCell(*row, "CarCarNumber", std::to_string(number++));
    listrows::SetCellReversed(*row, "CarCarType", GetTypeString(Defaulted(record, def, "producttype")), 168);
    listrows::SetCellReversed(*row, "CarServiceType", GetServiceString(Defaulted(record, def, "servicetype")), 158);
    listrows::SetCell(*row, "CarPlate", plate);
    listrows::SetCell(*row, "CarNumber",
                      TextOf(record, "currentservices") + "/" + Defaulted(record, def, "maxservices"));
    listrows::SetCellReversed(*row, "CarCategory", TextOf(record, "category"), 138);
    row->layout.scale = Vec2{1, 1};
  }
}

}  // namespace zw
