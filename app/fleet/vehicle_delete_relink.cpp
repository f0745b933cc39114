// Deleting a fleet vehicle (after the confirmation popup) and relinking a
// plate the server knows under no company of this fleet, which reloads it
// and opens the editor on it (the wait for the reload ends with the lookup).
//
// A reply that is no JSON object (or has no readable "code") is no answer:
// the delete shows "FAIL_UNKNOW" (tag 8_) and keeps the plate; the relink
// shows its "21_" message and changes nothing.
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "foundation/connection.h"
#include "foundation/devicelog.h"
#include "foundation/localization.h"
#include "foundation/server_api.h"
#include "foundation/server_api_tags.h"
#include "foundation/text_readers.h"
#include "shell/cameracode.h"

namespace zw {

void cameracode::DeleteProduct() {
  editpressed = false;
  if (PlateNumber->FieldText().empty()) return;  // nothing to delete
  const std::string text =
      ReplaceAll(localization::GetTextWithKey("DOYOUWANTTODELETE"), "<?>", PlateNumber->FieldText());
  SetPopup(1, localization::GetTextWithKey("AREYOUSURE"), text);
}

Task<> cameracode::_TryDelete() {
  devicelog::Log("_TryDelete");
  const std::string plate = PlateNumber->FieldText();
  if (plate.empty()) co_return;  // no request names an empty plate
  ServerForm form;
  form.Add("companyid", serviceprovider);
  form.Add("licenseplate", plate);
  form.Add("command", "deleteplate");
  const ServerReply reply = co_await Post(endpoint::kSetProduct, std::move(form));

  if (reply.network_failed()) {
    OnFailConnect();
    co_return;
  }
  if (!Readable(reply)) {
    devicelog::Log("_TryDelete() unreadable reply for " + plate);
    ShowTagged(tag::kDeleteRefused, "FAIL_UNKNOW");
    co_return;
  }
  const std::string code = reply.status();
  if (StatusIsRefusal(code)) {
    devicelog::Log("_TryDelete() Failed " + plate + " " + code);
    ShowTagged(tag::kDeleteRefused, tag::kDeleteRefused.message_key);
  } else {
    devicelog::Log("_TryDelete() succeed");
    Show(ui.validationsceen);
    CheatOff();
  }
  PlateCleaner();
}

void cameracode::AddExistingLicenseplate() {
  editpressed = false;
  if (PlateNumber->FieldText().empty()) return;
  StartTask("_ChangeProductLink", _ChangeProductLink());
}

Task<> cameracode::_ChangeProductLink() {
  ServerForm form;
  form.Add("command", "relink");
  form.Add("companyid", serviceprovider);
  form.Add("licenseplate", PlateNumber->FieldText());
  const ServerReply reply = co_await Post(endpoint::kSetProduct, std::move(form));

  if (reply.network_failed()) {
    ShowTagged(tag::kRelinkNetwork, tag::kRelinkNetwork.message_key);
    co_return;
  }
  connection::Log("CHECK X:" + reply.text);
  if (!Readable(reply)) {
    devicelog::Log("_ChangeProductLink() unreadable reply");
    ShowTagged(tag::kRelinkRefused, tag::kRelinkRefused.message_key);
    co_return;
  }
  const std::string code = reply.status();
  if (!StatusIsRefusal(code)) {
    Hide(ui.AddExistingButton);
    Hide(ui.GiftButton);
    Hide(ui.DeleteGift);
    lastloadedproducts.reset();
    StartTask("_TryAddProduct", _TryAddProduct());
    // The add lookup stores the relinked product; the editor opens on it.
    // When the lookup ends without one (it has said why), nothing opens, and
    // no later check's products open the editor behind the operator's back.
    while (!lastloadedproducts && IsTaskRunning("_TryAddProduct")) co_await NextFrame();
    if (lastloadedproducts) EditProduct();
  } else if (Contains(code, status::kNoProduct)) {
    PlateCleaner();
    Hide(ui.AddExistingButton);
    Hide(ui.GiftButton);
    Hide(ui.DeleteGift);
  } else {
    ShowTagged(tag::kRelinkRefused, tag::kRelinkRefused.message_key);
  }
}

}  // namespace zw
