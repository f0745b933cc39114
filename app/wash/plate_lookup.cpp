// The vehicle lookup: the server clock first, then the "findplate" (or, for a
// fleet, "findplatefleet") request to "getproducts.php", the reading of the
// reply's first product into the controller's product record, and the
// hand-over to the result screen (lookup_result.cpp).
//
// Every reply is checked for its shape before anything is stored: a reply
// that is no object, lacks "code", "products" or "default", or whose first
// product or default holds a value that is neither a text nor null (or an
// unreadable "lastdate"), ends the lookup with the overlay hidden, the plate
// cleared and the "FAIL_UNKNOW" message. A reply that comes once its plate
// is no longer the one looked up (a newer lookup, or the plate changed) is
// dropped.
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "foundation/bufferme.h"
#include "foundation/connection.h"
#include "foundation/dates.h"
#include "foundation/devicelog.h"
#include "foundation/localization.h"
#include "foundation/server_api.h"
#include "foundation/text_readers.h"
#include "platform/clock.h"
#include "platform/platform.h"
#include "shell/cameracode.h"
#include "shell/persistent_keys.h"
#include "wash/plate_lookup.h"

namespace zw {

namespace {

using nlohmann::json;

// The text fields of the product record, in the order they are stored, with
// the reply key of each. "companyid" fills the class-wide `companyid`.
struct ProductKey {
  const char* key;
  std::string cameracode::*field;
};
constexpr ProductKey kProductKeys[] = {
    {"productid", &cameracode::productid},
    {"productidentifier", &cameracode::productidentifier},
    {"name", &cameracode::productcompanyname},
    {"category", &cameracode::productcategory},
    {"servicetype", &cameracode::productservice},
    {"producttype", &cameracode::producttype},
    {"period", &cameracode::productperiod},
    {"currentservices", &cameracode::productnrservices},
    {"maxservices", &cameracode::productmaxservices},
    {"totalservices", &cameracode::producttotalservices},
    {"email", &cameracode::productemail},
    {"phonenr", &cameracode::productphonenr},
    {"service1", &cameracode::productservice1},
    {"service2", &cameracode::productservice2},
    {"service3", &cameracode::productservice3},
    {"service4", &cameracode::productservice4},
    {"platetype", &cameracode::platetype},
};
constexpr const char* kDefaultKeys[] = {"servicetype", "producttype", "period", "maxservices"};

// The text of a value that is a text or nothing; "" for nothing.
std::string TextOrEmpty(const json& record, const char* key) { return TextOrNothing(record, key).value_or(""); }

// The last wash time of a product: an empty "lastdate" means never (now
// minus 1000 days); nothing when the text is no date.
std::optional<DateTime> LastWashOf(const json& product, const DateTime& now) {
  const auto it = product.find("lastdate");
  if (it == product.end() || !it->is_string()) return std::nullopt;
  const std::string text = it->get<std::string>();
  if (text.empty()) return now.AddDays(-1000);
  return dates::ParseServerTime(text);
}

enum class ReplyShape { Unreadable, Refused, NoProduct, Product };

ReplyShape ShapeOf(const json& reply, const DateTime& now) {
  const std::optional<std::string> status = StatusText(reply);
  if (!status) return ReplyShape::Unreadable;
  if (StatusIsRefusal(*status)) return ReplyShape::Refused;
  if (!ListOf(reply, "products")) return ReplyShape::Unreadable;
  if (!reply.contains("default") || !reply["default"].is_object()) return ReplyShape::Unreadable;
  const json& def = reply["default"];
  for (const char* key : kDefaultKeys) {
    if (!TextOrNothing(def, key)) return ReplyShape::Unreadable;
  }
  const json& products = reply["products"];
  if (products.empty()) return ReplyShape::NoProduct;
  const json& first = products.front();
  if (!first.is_object()) return ReplyShape::Unreadable;
  for (const ProductKey& k : kProductKeys) {
    if (!TextOrNothing(first, k.key)) return ReplyShape::Unreadable;
  }
  if (!TextOrNothing(first, "companyid") || !TextOrNothing(first, "valid")) return ReplyShape::Unreadable;
  if (!LastWashOf(first, now)) return ReplyShape::Unreadable;
  return ReplyShape::Product;
}

DateTime LocalNow(cameracode& c) { return c.platform().clock->LocalNow(); }

// The end of a lookup that shows a message on the working screen.
void EndWithMessage(cameracode& c, const std::string& message, const ErrorTag& tag) {
  c.ShowError(message, tag);
  c.PlateCleaner();
  Hide(c.ui.blackmask);
  c.QuitButton();
}

void StoreProduct(cameracode& c, const json& product) {
  c.productid = TextOrEmpty(product, "productid");
  cameracode::companyid = TextOrEmpty(product, "companyid");
  c.productidentifier = TextOrEmpty(product, "productidentifier");
  c.recordedproduct.clear();  // the lookup's count is the server's now
  c.productinputtype = c.plateinputtype;
  devicelog::Log("GetVehiculeInformation() pid:" + c.productid + " cid:" + cameracode::companyid +
                 " plate:" + c.productidentifier);
  for (const ProductKey& k : kProductKeys) c.*k.field = TextOrEmpty(product, k.key);
  c._productnrservices = ParseInt32(c.productnrservices);
  c._producttotalservices = ParseInt32(c.producttotalservices);
  // Re-read once the company default is known; set here as well so that no
  // earlier product's figure stays when the default is not consulted.
  c._productmaxservices = ParseInt32(c.productmaxservices);
}

}  // namespace

namespace lookup {

void ClearProductRecord(cameracode& c) {
  for (const ProductKey& k : kProductKeys) (c.*k.field).clear();
  cameracode::companyid.clear();
  c.recordedproduct.clear();
  c._productnrservices = c._productmaxservices = c._producttotalservices = 0;
}

void ShowPersonalWithoutProduct(cameracode& c) {
  const std::string plate = cameracode::PlateNumber->FieldText();
  Show(c.ui.personalscreen);
  c.PersonalScreenSetup();
  bufferme::SetString(keys::kPersonal, plate);
  c.ui.personal_PlateNr->SetText(plate);
  std::string remain = localization::GetTextWithKey("REMAIN");
  remain = ReplaceAll(remain, "<nr>", "0");
  remain = ReplaceAll(remain, "<type>", cameracode::GetServiceString("-1"));
  c.ui.personal_Number->SetText(remain);
  Hide(c.ui.phonenr);
  Hide(c.ui.email);
  for (int i = 1; i <= 4; ++i) {
    const std::string n = std::to_string(i);
    if (SceneObject* label = c.ui.personalscreen->FindInChildren("Service" + n + "_text")) {
      label->SetText(cameracode::GetServiceString(n) + " : 0");
    }
  }
  Hide(c.ui.blackmask);
  c.pictureunderpressure = false;
}

}  // namespace lookup

Task<> cameracode::GetVehiculeInformation() {
  connection::Log("GetVehiculeInformation");
  waitgetdatetime = false;
  StartTask("GetDateTime", GetDateTime());
  while (!waitgetdatetime) co_await NextFrame();

  if (PlateNumber->FieldText().empty()) {
    // Cleared while the clock was asked: there is nothing to look up.
    devicelog::Log("GetVehiculeInformation() no plate");
    QuitButton();
    co_return;
  }
  ui.failmessage->SetText("");
  Show(ui.phonenr);
  Show(ui.email);
  Show(ui.blackmask);

  const bool fleet = IsFleet();
  ServerForm form;
  if (fleet) form.Add("companyid", serviceprovider);
  form.Add("command", fleet ? "findplatefleet" : "findplate");
  form.Add("licenseplate", PlateNumber->FieldText());
  if (fleet) {
    connection::Log("GetVehiculeInformation ISFLEET");
    connection::Log("fleet manager");
  }
  // The lookup this reply belongs to, to know it once the reply comes.
  const std::string plate = PlateNumber->FieldText();
  const std::string owner = handledplate;
  const ServerReply reply = co_await Post(endpoint::kGetProducts, std::move(form));
  if (handledplate != owner) {
    // A newer lookup took over, and the screen is its own.
    devicelog::Log("GetVehiculeInformation() reply dropped, a newer lookup runs:" + plate);
    co_return;
  }
  if (PlateNumber->FieldText() != plate) {
    devicelog::Log("GetVehiculeInformation() reply dropped, the plate changed:" + plate);
    Hide(ui.blackmask);
    QuitButton();
    co_return;
  }
  _SkipDisplayScreen = false;

  if (reply.network_failed()) {
    ShowTagged(tag::kLookupNetwork);
    Hide(ui.blackmask);
    QuitButton();
    co_return;
  }
  connection::Log("LICENCE PLATE:" + reply.text);

  const DateTime now = LocalNow(*this);
  const ReplyShape shape = ShapeOf(reply.json, now);
  if (shape == ReplyShape::Unreadable) {
    devicelog::Log("GetVehiculeInformation() unreadable reply");
    lookup::ClearProductRecord(*this);
    EndWithMessage(*this, localization::GetTextWithKey(tag::kLookupRefused.message_key), tag::kLookupRefused);
    co_return;
  }
  const std::string code = StatusText(reply.json).value_or("");
  if (shape == ReplyShape::NoProduct) {
    // Nothing to show or record: the earlier product must not stand in for this plate.
    devicelog::Log("GetVehiculeInformation() no product:" + code);
    lookup::ClearProductRecord(*this);
  } else if (shape == ReplyShape::Refused) {
    devicelog::Log("GetVehiculeInformation() ERROR:" + code);
  }
  if (shape != ReplyShape::Product) {
    if (PersonalUser) {
      lookup::ShowPersonalWithoutProduct(*this);
    } else {
      EndWithMessage(*this, localization::GetTextWithKey(tag::kLookupRefused.message_key) + CDisp(code), tag::kLookupRefused);
    }
    co_return;
  }

  const json& product = reply.json["products"].front();
  mylastdate = *LastWashOf(product, now);
  if (!fleet && TextOrEmpty(product, "valid") == "0") {
    EndWithMessage(*this, localization::GetTextWithKey(tag::kLookupNotValid.message_key), tag::kLookupNotValid);
    co_return;
  }
  StoreProduct(*this, product);

  if (PersonalUser) {
    bufferme::SetString(keys::kPersonal, PlateNumber->FieldText());
    Show(ui.personalscreen);
  } else {
    Show(ui.informationscreen);
  }
  validservicebutton = true;

  const json& def = reply.json["default"];
  defaultservice = TextOrEmpty(def, "servicetype");
  defaultproducttype = TextOrEmpty(def, "producttype");
  defaultperiod = TextOrEmpty(def, "period");
  defaultmaxservices = TextOrEmpty(def, "maxservices");

  lookup::ShowProductAndDecide(*this);
}

}  // namespace zw
