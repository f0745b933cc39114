// The fleet plate check: what the server knows about the plate in the input
// for this company decides which fleet buttons are offered (add, relink,
// edit, delete, gift, remove gift).
//
// A reply that is no JSON object, has no readable "code", or succeeds without
// a "products" list of objects, ends the check with the "FAIL_UNKNOW"
// message (tag 11_), the buttons hidden and nothing stored.
#include <string>
#include <string_view>
#include <vector>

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

// "ownerid" counts only as the JSON integer 1 (the text "1" does not).
bool OwnerIsOne(const json& reply) { return IntegerOf(reply, "ownerid") == 1; }

bool ProductsReadable(const json& reply) {
  const json* products = ListOf(reply, "products");
  if (!products) return false;
  for (const json& p : *products) {
    if (!p.is_object()) return false;
  }
  return true;
}

}  // namespace

void cameracode::CheckFleetProduct() {
  StartGetMaintenance();
  if (PersonalUser) return;
  if (IsFleet()) {
    StartTask("_CheckFleetProduct", _CheckFleetProduct());
  } else if (restriction == 1) {
    StartTask("CompanyCheck", CompanyCheck());
  }
}

bool cameracode::CheckMyCompanyPresence(const std::string& gft) const {
  if (gft.empty()) return false;
  for (const std::string_view entry : Split(gft, '#')) {
    if (entry.empty()) continue;
    const std::vector<std::string_view> fields = Split(entry, ';');
    if (fields.size() >= 3 && fields[1] == serviceprovider) return true;
  }
  return false;
}

// A check that failed is not remembered as done, so that the plate typed
// again is checked again. The re-check waits for that edit rather than the
// next tick, which would ask a failing server every second.
static void ForgetFailedCheck(cameracode& c, const std::string& plate) {
  if (c.lastCheckAValueChanged == plate) c.lastCheckAValueChanged.clear();
  if (c.PlateNumber->FieldText() == plate) c.foursecondscheck = 0;
}

Task<> cameracode::_CheckFleetProduct() {
  connection::Log("_CheckFleetProduct");
  ++_CheckFleetProductadder;
  const unsigned generation = ++fleetcheckgeneration;
  for (SceneObject* b : {ui.AddButton, ui.AddExistingButton, ui.GiftButton, ui.DeleteGift, ui.EditButton,
                         ui.DeleteButton}) {
    Hide(b);
  }
  const bool fleet = IsFleet();
  const std::string plate = PlateNumber->FieldText();
  connection::Log("LP:" + plate);
  ServerForm form;
  if (fleet) form.Add("companyid", serviceprovider);
  form.Add("command", fleet ? "findplatefleet" : "findplate");
  form.Add("licenseplate", plate);
  connection::Log("StartCoroutine");
  // In the place of the buttons while the server answers; the plate field stays usable.
  Show(ui.platecheckwait);
  const ServerReply reply = co_await Post(endpoint::kGetProducts, std::move(form));
  Hide(ui.platecheckwait);
  connection::Log("_CheckFleetProduct after wait");
  // Only the newest check decides the buttons. This also keeps the two checks
  // that follow a re-login (below) from doubling into a flood: the older one
  // leaves its answer unread, so one check at a time counts toward the bound.
  if (generation != fleetcheckgeneration) {
    connection::Log("_CheckFleetProduct overtaken by a newer check");
    co_return;
  }
  pictureunderpressure = false;
  // The field was edited meanwhile: the answer is about a plate no longer
  // there, and the re-check asks about the one that is.
  if (PlateNumber->FieldText() != plate) {
    connection::Log("_CheckFleetProduct answer for a plate no longer in the field");
    if (lastCheckAValueChanged == plate) lastCheckAValueChanged.clear();
    _CheckFleetProductadder = 0;
    co_return;
  }

  if (reply.network_failed()) {
    ShowTagged(tag::kPlateCheckNetwork);
    _CheckFleetProductadder = 0;
    ForgetFailedCheck(*this, plate);
    co_return;
  }
  connection::Log("CHECK:" + reply.text);
  const json& r = reply.json;
  const bool readable = Readable(reply);
  const std::string code = reply.status();
  const bool refused = readable && StatusIsRefusal(code);
  if (!readable || (!refused && !ProductsReadable(r))) {
    devicelog::Log("_CheckFleetProduct() unreadable reply");
    ShowTagged(tag::kPlateCheckRefused);
    _CheckFleetProductadder = 0;
    ForgetFailedCheck(*this, plate);
    co_return;
  }

  auto gift_only_when_allowed = [this] {
    if (giftallowed) {
      Show(ui.GiftButton);
    } else {
      Hide(ui.DeleteGift);
      Hide(ui.GiftButton);
    }
  };

  if (refused) {
    if (Contains(code, status::kLoginLapsed)) {
      if (_CheckFleetProductadder > 3) {
        _CheckFleetProductadder = 0;
        co_return;
      }
      // The re-login takes the flag and, once logged in, runs the check
      // again; this check asks once more when the re-login has ended. Of the
      // two only the newer reads its answer (see above), so a login that
      // keeps lapsing still ends once the counter passes 3.
      icamefromcheckfleet = true;
      connection::Log("ExtraLogin called here");
      StartTask("ExtraLogin", ExtraLogin());
      while (extraloginrunning) co_await NextFrame();
      StartTask("_CheckFleetProduct", _CheckFleetProduct());
      co_return;
    }
    if (Contains(code, status::kNoProduct)) {
      PlateExitsAlready = false;
      gift_only_when_allowed();
      Show(ui.AddButton);
      Hide(ui.AddExistingButton);
      Hide(ui.EditButton);
      Hide(ui.DeleteButton);
      if (TextOf(r, "extracode") == "EXISTING") {
        Hide(ui.AddExistingButton);
        if (OwnerIsOne(r)) Show(ui.AddExistingButton);
        PlateExitsAlready = true;
        gift_only_when_allowed();
        Hide(ui.AddButton);
        Hide(ui.EditButton);
        Hide(ui.DeleteButton);
      }
    } else {
      PlateExitsAlready = true;
      if (Contains(code, status::kProductExists)) {
        ShowTagged(tag::kPlateCheckExists);
        Hide(ui.AddExistingButton);
        if (OwnerIsOne(r)) Show(ui.AddExistingButton);
        const bool own_gift = CheckMyCompanyPresence(TextOf(r, "gifts")) || CheckMyCompanyPresence(TextOf(r, "backup"));
        if (ui.DeleteGift) ui.DeleteGift->SetShown(own_gift);
        if (ui.GiftButton) ui.GiftButton->SetShown(giftallowed);
        Hide(ui.AddButton);
        Hide(ui.EditButton);
        Hide(ui.DeleteButton);
      } else {
        ShowTagged(tag::kPlateCheckRefused);
      }
    }
    _CheckFleetProductadder = 0;
    co_return;
  }

  connection::Log("_CheckFleetProduct No server error");
  const json& products = r["products"];
  if (products.empty()) {
    gift_only_when_allowed();
    Show(ui.AddButton);
    Hide(ui.AddExistingButton);
    Hide(ui.EditButton);
    Hide(ui.DeleteButton);
  } else {
    if (!fleet) {
      for (const json& p : products) {
        if (TextOf(p, "valid") == "0") {
          ShowTagged(tag::kPlateCheckNotValid);
          PlateCleaner();
          _CheckFleetProductadder = 0;
          co_return;
        }
      }
    }
    HideError();
    lastloadedproducts = products;
    Hide(ui.GiftButton);
    Hide(ui.DeleteGift);
    Hide(ui.AddButton);
    Hide(ui.AddExistingButton);
    Show(ui.EditButton);
    Show(ui.DeleteButton);
  }
  _CheckFleetProductadder = 0;
}

}  // namespace zw
