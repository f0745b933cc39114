// The fleet menu's SMS to all the company's cars. The button counts the
// drivers first (the distinct phone numbers of the fleet's own vehicles, as
// the server counts them: gifts and the default product left out) and asks;
// only a confirmation sends. The outcome (how many were queued, or why none
// were) stands in the menu in the place of the button until the menu opens
// again.
#include <optional>
#include <set>
#include <string>

#include "foundation/connection.h"
#include "foundation/devicelog.h"
#include "foundation/flipfont.h"
#include "foundation/helper.h"
#include "foundation/localization.h"
#include "foundation/server_api.h"
#include "foundation/text_readers.h"
#include "shell/cameracode.h"

namespace zw {

namespace {

constexpr const char* kNumberPlaceholder = "צצצ";

// The text of `key` (logical order) with the number in its placeholder, in display order.
std::string Sentence(const char* key, long long number) {
  const std::string text =
      Helper::ReplaceFirst(localization::GetTextWithKeyOnly(key), kNumberPlaceholder, std::to_string(number));
  return flipfont::Reverse(text, nullptr, true);
}

SceneObject* MenuChild(SceneObject* menu, const char* name) { return menu ? menu->FindInChildren(name) : nullptr; }

// The drivers an SMS to all cars reaches: distinct phone numbers of the fleet's own vehicles.
int CountDrivers(const nlohmann::json& products) {
  std::set<std::string> phones;
  for (const auto& p : products) {
    if (!p.is_object()) continue;
    if (TextOf(p, "platetype") == "gift" || Contains(TextOf(p, "productidentifier"), kDefaultMarker)) continue;
    const std::string phone = TextOf(p, "phonenr");
    if (!phone.empty()) phones.insert(phone);
  }
  return int(phones.size());
}

// How many the reply says were queued; -1 when it does not say.
long long QueuedCount(const nlohmann::json& reply) {
  if (const std::optional<long long> n = IntegerOf(reply, "queued")) return *n;
  if (HasField(reply, "queued") && reply["queued"].is_string()) {
    const std::string t = reply["queued"].get<std::string>();
    // Digits alone, as the number would be written: no sign, no spaces.
    if (t.find_first_not_of("0123456789") == std::string::npos) {
      if (const std::optional<int> n = TryParseInt32(t)) return *n;
    }
  }
  return -1;
}

}  // namespace

void cameracode::SayOutcomeOfSMS(const std::string& text) {
  SceneObject* outcome = MenuChild(ui.topmenu_fleet, "smsoutcome");
  if (!outcome) return;
  outcome->SetText(text);
  Show(outcome);
}

void cameracode::SendSMSToAllCars() {
  if (IsCarwash()) return;
  // It shows again the next time the fleet menu opens, or when the question is cancelled.
  Hide(MenuChild(ui.topmenu_fleet, "smsbutton"));
  Hide(MenuChild(ui.topmenu_fleet, "smsoutcome"));
  StartTask("_CountSMSDrivers", _CountSMSDrivers());
}

Task<> cameracode::_CountSMSDrivers() {
  ServerForm form;
  form.Add("companyid", serviceprovider);
  Show(ui.bigmask);
  const ServerReply reply = co_await Post(endpoint::kGetProducts, std::move(form));
  Hide(ui.bigmask);
  if (reply.network_failed()) {
    SayOutcomeOfSMS(Sentence("FAIL_CONNECT", 0));
    co_return;
  }
  const nlohmann::json* products = ListOf(reply.json, "products");
  if (reply.refused() || !products) {
    devicelog::Log("_CountSMSDrivers() unreadable reply");
    SayOutcomeOfSMS(Sentence("FAIL_UNKNOW", 0));
    co_return;
  }
  const int drivers = CountDrivers(*products);
  if (drivers == 0) {
    SayOutcomeOfSMS(Sentence("SMS_NODRIVERS", 0));
    co_return;
  }
  SetPopup(kPopupSMSToAllCars, localization::GetTextWithKey("SENDSMS"),
           Sentence(drivers == 1 ? "SMS_CONFIRM_ONE" : "SMS_CONFIRM", drivers));
}

void cameracode::CancelSMSToAllCars() { Show(MenuChild(ui.topmenu_fleet, "smsbutton")); }

Task<> cameracode::_SendSMSToAllCars() {
  ServerForm form;
  form.Add("command", "appsendssms");
  Show(ui.bigmask);
  const ServerReply reply = co_await Post(endpoint::kAdminData, std::move(form));
  Hide(ui.bigmask);
  if (reply.network_failed()) {
    SayOutcomeOfSMS(Sentence("FAIL_CONNECT", 0));
    co_return;
  }
  devicelog::Log("_SendSMSToAllCars()");
  connection::Log(reply.text);
  if (ui.returntext) ui.returntext->SetText(reply.text);
  const long long queued = reply.is_object() && !reply.refused() ? QueuedCount(reply.json) : -1;
  if (queued >= 0) {
    SayOutcomeOfSMS(Sentence(queued == 1 ? "SMS_QUEUED_ONE" : "SMS_QUEUED", queued));
  } else if (Contains(reply.status(), status::kSMSSentToday)) {
    SayOutcomeOfSMS(Sentence("SMS_ALREADYTODAY", 0));
  } else {
    SayOutcomeOfSMS(Sentence("SMS_REFUSED", 0));
  }
}

}  // namespace zw
