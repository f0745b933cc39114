/*
 * Loading and drawing are two separate steps here that share `injson`. GetLastCars starts a task
 * that posts the request and stores a usable reply in `injson`; Display then builds the rows from
 * `injson` and the filter field alone, so it can run again without asking the server. A failed
 * load ends in Display too, over the previous data. `myself` is set in Created and cleared in
 * Destroyed, and a row's edit button reads `injson` through it.
 */
#include "fleet/carstock.h"

#include <string>

#include "fleet/convasswitcher.h"
#include "fleet/list_rows.h"
#include "foundation/devicelog.h"
#include "foundation/server_api.h"
#include "foundation/text_readers.h"
#include "platform/scene.h"
#include "platform/scene_object.h"
#include "shell/cameracode.h"

namespace zw {

carstock* carstock::myself = nullptr;

namespace {

// The company's default product: the first record marked "<<default>>";
// failing that, the reply's "default" object; null when there is neither.
nlohmann::json FindDefault(const nlohmann::json& reply, const nlohmann::json& products) {
  // The marker may stand anywhere in the identifier. A missing default comes back as JSON null,
  // which Defaulted recognises with is_object().
  for (const auto& record : products) {
    if (Contains(TextOf(record, "productidentifier"), kDefaultMarker)) return record;
  }
  if (reply.contains("default") && reply["default"].is_object()) return reply["default"];
  return nullptr;
}

// The record's value of `key`, the default product's when it is "0".
std::string Defaulted(const nlohmann::json& record, const nlohmann::json& def, const char* key) {
  std::string value = TextOf(record, key);
  // With a default "maxservices" of "5", a record's "0" becomes "5" and its "3" stays "3"; without
  // a default object the "0" itself is returned.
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

void carstock::Created() {
  if (SceneObject* empty = object().FindInChildren("emptylist")) empty->SetShown(false);
  myself = this;
  object().SetShown(false);
}

void carstock::Enabled() { ClearFilter(); }

void carstock::Destroyed() {
  // Another instance may have taken `myself` over in its own Created; that pointer must survive
  // the end of this one.
  if (myself == this) myself = nullptr;
}

void carstock::ClearFilter() {
  if (CarPlateTitleField) CarPlateTitleField->SetFieldTextQuiet("");
}

void carstock::Close() {
  ClearFilter();
  object().SetShown(false);
}

void carstock::CloseToMain() {
  Close();
  if (convasswitcher::myself) convasswitcher::myself->QuitFrontCanvas();
}

void carstock::ClickAddNewPlate() {
  if (cameracode* controller = cameracode::myself) {
    controller->StartTask("PanelHowToAddPlate", controller->PanelHowToAddPlate());
  }
  if (convasswitcher::myself) convasswitcher::myself->QuitFrontCanvas();
}

std::string carstock::GetTypeString(const std::string& pp) { return listrows::TypeText(pp); }
std::string carstock::GetServiceString(const std::string& pp) { return listrows::ServiceText(pp); }

void carstock::GetLastCars() { StartTask("_GetLastCars", _GetLastCars()); }

Task<> carstock::_GetLastCars() {
  ServerForm form;
  form.Add("companyid", cameracode::serviceprovider);
  // "Please wait" in the place of the empty-list notice until the reply is in.
  SceneObject* wait = object().FindInChildren("carstockwait");
  SceneObject* empty = object().FindInChildren("emptylist");
  // Matters when Display returns at once because no list has been read yet: the notice then has to
  // stand as it did before the load.
  const bool empty_was_shown = empty && empty->shown();
  if (wait) wait->SetShown(true);
  if (empty) empty->SetShown(false);
  listrows::HideLoadFailure(object());
  const ServerReply reply = co_await cameracode::Post(endpoint::kGetProducts, std::move(form));
  if (wait) wait->SetShown(false);
  if (empty) empty->SetShown(empty_was_shown);
  // A failed reload keeps the last list, rebuilt under the filter as it now
  // stands (emptied by the reopening), so the rows always match the field;
  // the banner says that it is not the server's current list.
  if (reply.network_failed()) {
    devicelog::Log("_GetLastCars() network failure, the list is kept");
    listrows::ShowLoadFailure(object(), "FAIL_UNREACH");
    Display();
    co_return;
  }
  // The order counts: operator[] on a const JSON object requires the key to exist, so contains()
  // has to come before it.
  if (!reply.is_object() || reply.refused() || !reply.json.contains("products") ||
      !reply.json["products"].is_array()) {
    devicelog::Log("_GetLastCars() unreadable reply, the list is kept");
    listrows::ShowLoadFailure(object(), "FAIL_UNKNOW");
    Display();
    co_return;
  }
  // The whole reply is kept, not just "products", since FindDefault also looks at its "default"
  // object.
  injson = reply.json;
  Display();
}

void carstock::Display() {
  if (!injson.is_object()) return;
  CarPlateTitleField = object().FindInChildren("CarPlateTitleField");
  listrows::DestroyRows(object(), "HistoryBar");
  static const nlohmann::json kNone = nlohmann::json::array();
  // Refers into `injson` without copying, so `injson` must not be replaced while the rows are
  // being built.
  const nlohmann::json& products =
      injson.contains("products") && injson["products"].is_array() ? injson["products"] : kNone;
  const nlohmann::json def = FindDefault(injson, products);
  SceneObject* empty = object().FindInChildren("emptylist");
  SceneObject* content = object().FindInChildren("CarbarContent");
  // Shown up front and hidden by the first record that passes, so it remains when the list is
  // empty or the filter leaves nothing.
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
    // Rows 1, 3 and 5 keep the template's colours, 2, 4 and 6 are whitened. The flag turns only
    // for rows that are built, so skipped records do not disturb the alternation.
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
    // A count of "2" with a maximum of "0" and a default maximum of "10" reads "2/10". Only the
    // maximum falls back; a current count of "0" stays "0".
    listrows::SetCell(*row, "CarNumber",
                      TextOf(record, "currentservices") + "/" + Defaulted(record, def, "maxservices"));
    listrows::SetCellReversed(*row, "CarCategory", TextOf(record, "category"), 138);
    row->layout.scale = Vec2{1, 1};
  }
}

}  // namespace zw
