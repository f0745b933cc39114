// The vehicle editor "fleetscreen": adding a plate (after a lookup that it
// is not registered yet), editing the vehicle the fleet check found, and
// saving the editor's product to the server.
//
// A reply that is no JSON object (or has no readable "code") is no answer:
// the add lookup shows its "15_" message and opens nothing. Such an answer to
// adding a vehicle is settled by the plate's fleet check: a vehicle the
// fleet now owns is shown saved. Otherwise the save shows "FAIL_UNKNOW"
// (tag 17_) and keeps the editor open, as a refusal other than
// "already exists" does: what the manager typed is never lost to a refused save.
// A save lost to the network keeps the editor open as well, under the network
// screen.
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

namespace {

using nlohmann::json;


// The first stored product, or nullptr when there is none.
const json* FirstLoadedProduct(const cameracode& c) {
  if (!c.lastloadedproducts || !c.lastloadedproducts->is_array() || c.lastloadedproducts->empty()) return nullptr;
  return &c.lastloadedproducts->front();
}

std::string IndexText(const SceneObject* dropdown) { return std::to_string(dropdown ? dropdown->dropdown.value : 0); }

}  // namespace

void cameracode::AddProduct() {
  editpressed = false;
  if (PlateNumber->FieldText().empty()) return;
  StartTask("_TryAddProduct", _TryAddProduct());
}

void cameracode::OpenEditorForNewVehicle() {
  ui.EditPlate->SetFieldTextQuiet(PlateNumber->FieldText());
  CheatOff();
  Show(ui.fleetscreen);
}

Task<> cameracode::_TryAddProduct() {
  connection::Log("_TryAddProduct");
  ServerForm form;
  form.Add("command", "findplate");
  ui.EditCategory->SetFieldTextQuiet("");
  ui.EditPhone->SetFieldTextQuiet("");
  form.Add("licenseplate", PlateNumber->FieldText());
  const ServerReply reply = co_await Post(endpoint::kGetProducts, std::move(form));

  if (reply.network_failed()) {
    ShowTagged(tag::kAddCheckNetwork);
    co_return;
  }
  connection::Log("CHECK X:" + reply.text);
  if (!Readable(reply)) {
    devicelog::Log("_TryAddProduct() unreadable reply");
    ShowTagged(tag::kAddCheckRefused);
    co_return;
  }
  const std::string code = reply.status();
  if (StatusIsRefusal(code)) {
    devicelog::Log("_TryAddProduct() fail:" + code);
    if (Contains(code, status::kNoProduct)) {
      OpenEditorForNewVehicle();
    } else {
      ShowTagged(tag::kAddCheckRefused);
    }
    co_return;
  }
  devicelog::Log("_TryAddProduct() succeed");
  const json* products = ListOf(reply.json, "products");
  if (!products) {
    // A success without a list says nothing about the plate: nothing is opened.
    ShowTagged(tag::kAddCheckRefused);
    co_return;
  }
  if (products->empty()) {
    OpenEditorForNewVehicle();
    co_return;
  }
  lastloadedproducts = *products;
  ShowTagged(tag::kAddExists);
}

void cameracode::EditProduct() {
  devicelog::Log("EditProduct");
  editpressed = true;
  if (PlateNumber->FieldText().empty()) return;
  ui.EditPlate->SetFieldTextQuiet(PlateNumber->FieldText());
  if (const json* product = FirstLoadedProduct(*this)) {
    ui.EditPhone->SetFieldTextQuiet(ReplaceAll(TextOf(*product, "phonenr"), "00972", "0"));
    ui.EditCategory->SetFieldTextQuiet(TextOf(*product, "category"));
    ui.EditService->SetDropdownValueQuiet(ParseInt32(TextOf(*product, "servicetype")));
    ui.EditPeriod->SetDropdownValueQuiet(ParseInt32(TextOf(*product, "period")));
    ui.EditNumber->SetDropdownValueQuiet(ParseInt32(TextOf(*product, "maxservices")));
    ui.EditType->SetDropdownValueQuiet(ParseInt32(TextOf(*product, "producttype")));
  }
  CheatOff();
  Show(ui.fleetscreen);
}

// One save at a time: presses while one runs are ignored, and the busy
// overlay covers the editor until its reply.
void cameracode::SaveProduct() {
  // One save at a time, and none more once its success is shown.
  if (savingproduct || ui.validationsceen->ShownInTree()) return;
  StartTask("_SaveProduct", _SaveProduct());
}

namespace {

// Holds `savingproduct` for the life of a save task, so that a save stopped
// at its wait (the reset hides the overlay) lets the next one start.
struct SaveInProgress {
  explicit SaveInProgress(cameracode& c) : c(c) { c.savingproduct = true; }
  ~SaveInProgress() { c.savingproduct = false; }
  SaveInProgress(const SaveInProgress&) = delete;
  SaveInProgress& operator=(const SaveInProgress&) = delete;
  cameracode& c;
};

// The localized "not saved" with the server's reason ("message", else the
// code) after it, in display order. The reason, in the server's language,
// is kept whole: in Hebrew it stands to the left of the text it follows.
std::string RefusalText(const ServerReply& reply) {
  std::string reason = TextOf(reply.json, "message");
  if (reason.empty()) reason = reply.status();
  const std::string said = localization::GetTextWithKey("SAVE_REFUSED");
  return localization::IsHebrew() ? reason + " :" + said : said + ": " + reason;
}

// Whether the fleet check of `plate` finds it among the fleet's own
// vehicles: how an added vehicle whose save answer could not be read is
// known to be saved. A check that fails or cannot be read finds nothing.
Task<bool> FleetOwnsPlate(std::string companyid, std::string plate) {
  ServerForm form;
  form.Add("companyid", std::move(companyid));
  form.Add("command", "findplatefleet");
  form.Add("licenseplate", std::move(plate));
  const ServerReply reply = co_await cameracode::Post(endpoint::kGetProducts, std::move(form));
  if (reply.network_failed() || !Readable(reply) || reply.refused()) co_return false;
  const json* products = ListOf(reply.json, "products");
  co_return products && !products->empty();
}

}  // namespace

Task<> cameracode::_SaveProduct() {
  SaveInProgress in_progress(*this);
  ServerForm form;
  form.Add("companyid", serviceprovider);
  form.Add("licenseplate", ui.EditPlate->FieldText());
  form.Add("category", ui.EditCategory->FieldText());
  form.Add("phonenumber", ui.EditPhone->FieldText());
  form.Add("servicetype", IndexText(ui.EditService));
  form.Add("period", IndexText(ui.EditPeriod));
  form.Add("producttype", IndexText(ui.EditType));
  form.Add("maxservices", IndexText(ui.EditNumber));
  if (editpressed) {
    if (const json* product = FirstLoadedProduct(*this)) form.Add("productid", TextOf(*product, "productid"));
  }
  Show(ui.blackmask);
  const ServerReply reply = co_await Post(endpoint::kSetProduct, std::move(form));
  Hide(ui.blackmask);

  bool saved = false;
  if (reply.network_failed()) {
    OnFailConnect();
    co_return;  // the editor stays open with what was typed, to be saved again
  } else if (!Readable(reply)) {
    devicelog::Log("_SaveProduct() unreadable reply");
    // The outcome is unknown. An added vehicle may be saved, which the
    // plate's check tells; an edit saved again does no harm.
    Show(ui.blackmask);
    const bool found = !editpressed && co_await FleetOwnsPlate(serviceprovider, ui.EditPlate->FieldText());
    Hide(ui.blackmask);
    if (!found) {
      ShowTagged(tag::kSaveExists, "FAIL_UNKNOW");
      co_return;  // the editor stays open with what was typed
    }
    devicelog::Log("_SaveProduct() saved, as the plate's check finds");
    CheatOff();
    Show(ui.validationsceen);
    saved = true;
  } else if (StatusIsRefusal(reply.status())) {
    const std::string code = reply.status();
    devicelog::Log("_SaveProduct() fail:" + code);
    if (!Contains(code, status::kProductExists)) {
      // The reason is said and the editor stays open with what was typed.
      ShowError(RefusalText(reply), tag::kSaveExists);
      co_return;
    }
    ShowTagged(tag::kSaveExists);
  } else {
    devicelog::Log("_SaveProduct() succeed");
    CheatOff();
    Show(ui.validationsceen);
    saved = true;
  }

  PlateCleaner();
  for (SceneObject* b : {ui.EditButton, ui.DeleteButton, ui.GiftButton, ui.DeleteGift, ui.AddButton,
                         ui.AddExistingButton}) {
    Hide(b);
  }
  if (!saved) QuitButton();
}

}  // namespace zw
