/*
 * Fetches a company's washes and builds the history list from them. GetLastServices starts the
 * request; an accepted reply replaces injson, and Display then restarts the task that turns injson
 * into rows. Display can also be called by name through the handler table, which rebuilds the rows
 * from the same injson without a new request. The builder gives up the frame between batches, so a
 * later Display may stop it halfway.
 */
#include "fleet/washhistory.h"

#include <string>

#include "fleet/list_rows.h"
#include "foundation/server_api.h"
#include "platform/scene.h"
#include "platform/scene_object.h"
#include "shell/cameracode.h"
#include "wash/wash_line.h"

namespace zw {

const HandlerTable& washhistory::StaticHandlers() {
  static const HandlerTable table = HandlerTable()
                                        .Add("Display", &washhistory::Display)
                                        .Add("Close", &washhistory::Close)
                                        .Add("CloseToMain", &washhistory::CloseToMain);
  return table;
}

std::string washhistory::DataInversed(std::string_view d) { return washline::DataInversed(d); }
std::string washhistory::GetTypeString(const std::string& pp) { return cameracode::GetTypeStringLogical(pp); }
std::string washhistory::GetServiceString(const std::string& pp) { return cameracode::GetServiceStringLogical(pp); }

void washhistory::GetLastServices() { StartTask("_GetLastServices", _GetLastServices()); }

Task<> washhistory::_GetLastServices() {
  ServerForm form;
  form.Add("command", "type0");
  form.Add("companyid", cameracode::serviceprovider);
  listrows::LoadWait wait(object(), "historywait");
  listrows::HideLoadFailure(object());
  const ServerReply reply = co_await cameracode::Post(endpoint::kGetServices, std::move(form));
  wait.End();
  // Display runs after a rejected reply too, and then rebuilds from the earlier injson.
  if (listrows::AcceptListReply(object(), reply, "services", "_GetLastServices()")) injson = reply.json;
  Display();
}

void washhistory::Display() {
  // A builder still waiting for its next frame must end first, or two of them would add rows to
  // the same list.
  StopTask("_Display");
  StartTask("_Display", _Display());
}

Task<> washhistory::_Display() {
  // Before the first accepted reply injson is null; leaving here keeps the "emptylist" notice from
  // claiming there are no washes.
  if (!injson.is_object()) co_return;
  HistoryPlateTitleField = object().FindInChildren("HistoryPlateTitleField");
  // Also removes what a stopped build had already made.
  listrows::DestroyRows(object(), "HistoryBar");
  // A copy: the reply may be replaced while the rows are built over frames.
  const nlohmann::json* listed = ListOf(injson, "services");
  const nlohmann::json services = listed ? *listed : nlohmann::json::array();
  bool plain = true;
  SceneObject* content = object().FindInChildren("HistorybarContent");
  SceneObject* empty = object().FindInChildren("emptylist");
  // Shown first and hidden again by the first row, so it stays when no record passes the filter.
  if (empty) empty->SetShown(true);
  if (!content) co_return;
  int batch = 0;
  for (const auto& record : services) {
    if (!record.is_object()) continue;
    const std::string plate = TextOf(record, "productidentifier");
    const std::string filter = HistoryPlateTitleField ? HistoryPlateTitleField->FieldText() : "";
    if (!listrows::PassesFilter(plate, filter)) continue;
    // Tested only when another row is due: seven matching records make batches of 3, 3 and 1 with
    // two waits. Records the filter drops don't count.
    if (batch == kRowsPerFrame) {
      batch = 0;
      co_await NextFrame();
    }
    ++batch;
    if (empty && empty->shown()) empty->SetShown(false);
    SceneObject* row = scene().Instantiate("historybar", *content);
    if (!row) co_return;
    if (plain) {
      plain = false;
    } else {
      // The first row keeps the template's look and every second one is whitened.
      listrows::Whiten(*row, {"HistoryDate", "HistoryWashType", "HistoryCarType", "HistoryPlate",
                              "HistoryServiceProvider"});
      plain = true;
    }
    listrows::SetCell(*row, "HistoryDate", DataInversed(TextOf(record, "creationdate")));
    listrows::SetCellReversed(*row, "HistoryWashType", GetServiceString(TextOf(record, "servicetype")), 158);
    listrows::SetCellReversed(*row, "HistoryCarType", GetTypeString(TextOf(record, "producttype")), 168);
    listrows::SetCell(*row, "HistoryPlate", plate);
    listrows::SetCellReversed(*row, "HistoryServiceProvider", TextOf(record, "serviceprovidername"), 258);
    row->layout.scale = Vec2{1, 1};
  }
}

}  // namespace zw
