// What the vehicle lookup shows once the product record is stored: the
// information screen (companies) or the personal screen, the company defaults
// in place of "0" codes, and the decision: washed too recently, no washes
// left, or eligible, in which case the recording starts at once.
#include <algorithm>
#include <climits>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/connection.h"
#include "foundation/flipfont.h"
#include "foundation/devicelog.h"
#include "foundation/localization.h"
#include "shell/cameracode.h"
#include "wash/plate_lookup.h"

namespace zw::lookup {

std::string ReplaceAll(std::string text, std::string_view search, const std::string& replace) {
  if (search.empty()) return text;
  for (std::size_t at = text.find(search); at != std::string::npos; at = text.find(search, at + replace.size())) {
    text.replace(at, search.size(), replace);
  }
  return text;
}

std::optional<int> TryParseInt32(std::string_view text) {
  const auto space = [](char ch) { return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r' || ch == '\v' || ch == '\f'; };
  while (!text.empty() && space(text.front())) text.remove_prefix(1);
  while (!text.empty() && space(text.back())) text.remove_suffix(1);
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return std::nullopt;
  long long value = 0;
  for (char ch : text) {
    if (ch < '0' || ch > '9') return std::nullopt;
    value = value * 10 + (ch - '0');
    if (value > 2147483648LL) return std::nullopt;
  }
  if (negative) value = -value;
  if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
  return static_cast<int>(value);
}

int ParseInt32(std::string_view text) { return TryParseInt32(text).value_or(0); }

namespace {

constexpr Rgba kOpaqueBlack{0, 0, 0, 255};

// The personal screen's product lines and contact fields.
void FillPersonalScreen(cameracode& c) {
  if (const std::optional<int> type = TryParseInt32(c.producttype)) {
    c.selectedproduct = c.selected_vehicule = *type + 1;
  }
  c.PersonalScreenSetup();
  connection::Log("company id:" + cameracode::companyid);
  const bool personal_product = cameracode::companyid == "1";
  const std::string counts[] = {c.productservice1, c.productservice2, c.productservice3, c.productservice4};
  for (int i = 1; i <= 4; ++i) {
    const std::string n = std::to_string(i);
    SceneObject* line = c.ui.personalscreen->FindInChildren("service" + n + "line");
    if (line) line->SetShown(personal_product);
    if (!personal_product) continue;
    if (SceneObject* label = c.ui.personalscreen->FindInChildren("Service" + n + "_text")) {
      label->SetText(flipfont::Reverse(cameracode::GetServiceStringLogical(n) + ": " + counts[i - 1], nullptr, true));
    }
  }
  c.ui.phonenr->SetFieldTextQuiet(c.productphonenr);
  c.ui.email->SetFieldTextQuiet(c.productemail);
}

// The washes left of a personal product, in the display language.
std::string PersonalWashesLeft(const cameracode& c, const std::string& service_text) {
  const std::string n = c.productmaxservices == c.productnrservices
                            ? std::string("0")
                            : std::to_string(c._productmaxservices - c._productnrservices);
  if (localization::IsHebrew()) {
    const std::string first = n == "1" ? localization::GetTextWithKey("REM_1_ONE")
                                       : ReplaceAll(localization::GetTextWithKey("REM_1"), "צצצ", n);
    return first + "\n" + localization::GetTextWithKey("REM_2") + "\n" +
           ReplaceAll(localization::GetTextWithKey("REM_3"), "ללל", service_text);
  }
  std::string text = localization::GetTextWithKey(n == "1" ? "REMAIN_ONE" : "REMAIN");
  text = ReplaceAll(text, "<type>", service_text);
  return ReplaceAll(text, "<nr>", n);
}

void ShowRefusal(cameracode& c, const std::string& log_text) {
  devicelog::Log(log_text + c.productidentifier);
  Hide(c.ui.service);
  Hide(c.ui.thumbsup);
  Show(c.ui.thumbsdown);
  Show(c.ui.failservice);
  Show(c.ui.failcountertag);
  Hide(c.ui.countertag);
  // A recording hides the reason's label; a refusal always shows its reason.
  Show(c.ui.failmessage);
  c.StartTask("FailReset", c.FailReset());
}

}  // namespace

void ShowProductAndDecide(cameracode& c) {
  const bool personal = c.PersonalUser;
  SceneObject* number = personal ? c.ui.personal_Number : c.ui.info_Number;
  SceneObject* plate_label = personal ? c.ui.personal_PlateNr : c.ui.info_PlateNr;
  SceneObject* type_label = personal ? c.ui.personal_ProdType : c.ui.info_ProdType;

  if (personal) {
    FillPersonalScreen(c);
  } else {
    // The company name comes from the server in reading order.
    c.ui.info_CompanyName->SetText(flipfont::Reverse(c.productcompanyname, nullptr, true));
    c.ui.info_CompanyName->label.color = kOpaqueBlack;
    c.ui.info_ProdType->label.color = kOpaqueBlack;
  }
  plate_label->SetText(c.productidentifier);
  c.pictureunderpressure = false;

  if (personal && cameracode::companyid == "1" && c.productmaxservices == "0") {
    // The washes left of a personal product are those of its service lines.
    long long total = 0;
    for (const std::string* count : {&c.productservice1, &c.productservice2, &c.productservice3, &c.productservice4}) {
      total += std::max(0, ParseInt32(*count));
    }
    const std::string left = localization::GetTextWithKeyOnly(total == 1 ? "SERVICES_LEFT_ONE" : "SERVICES_LEFT");
    const std::string figure = std::to_string(total);
    number->SetText(flipfont::Reverse(localization::lefttoright ? figure + " " + left : left + " " + figure, nullptr, true));
    Hide(c.ui.blackmask);
    return;
  }

  if (c.producttype == "0") c.producttype = c.defaultproducttype;
  type_label->SetText(cameracode::GetTypeString(c.producttype));
  if (c.productperiod == "0") c.productperiod = c.defaultperiod;
  if (c.productservice == "0") c.productservice = c.defaultservice;
  const std::string period_text = c.GetPeriodStringSpecial(c.productperiod);
  const std::string service_text = cameracode::GetServiceString(c.productservice);
  if (c.productmaxservices == "0") c.productmaxservices = c.defaultmaxservices;
  c._productmaxservices = ParseInt32(c.productmaxservices);

  const double hours = c.currenttime.SecondsSince(c.mylastdate) / 3600.0;
  const std::string recent = c.Check5Min();
  if (c.testhourslimit < 1) c.testhourslimit = 64;
  if (c.invalidphotohours < 1) c.invalidphotohours = 4;

  const bool too_soon = recent.empty() && ((c.plateinputtype == "manu" && hours < c.testhourslimit) ||
                                           (c.plateinputtype == "auto" && hours < c.invalidphotohours));
  const bool gift_left = c.platetype == "gift" && c._productmaxservices != 0 &&
                         c._productmaxservices == c._productnrservices;
  if (too_soon) {
    ShowRefusal(c, "GetVehiculeInformation() Time limit Wait: ");
    c.ui.failmessage->SetText(localization::GetTextWithKey("MINTIMELIMIT"));
    c.PlateCleaner();
    if (personal) {
      // The personal screen has no reason label of its own: its counter says why.
      number->SetText(localization::GetTextWithKey("MINTIMELIMIT"));
    } else {
      c.ShowTextInBorder(number, service_text, period_text);
    }
  } else if (personal) {
    number->SetText(PersonalWashesLeft(c, service_text));
  } else if (!recent.empty() || c._productnrservices < c._productmaxservices || gift_left) {
    devicelog::Log("GetVehiculeInformation() Ready To Give Service: " + c.productidentifier);
    Show(c.ui.service);
    Show(c.ui.thumbsup);
    Hide(c.ui.failservice);
    Hide(c.ui.failcountertag);
    Show(c.ui.countertag);
    if (c.validservicebutton) {
      c.validservicebutton = false;
      c.StartTask("_GiveServiceButton", c._GiveServiceButton());
    }
    c.ShowTextInBorder(number, service_text, period_text);
  } else {
    ShowRefusal(c, "GetVehiculeInformation() Service refused: ");
    const std::string used = std::to_string(c._productnrservices) + "/" + std::to_string(c._productmaxservices);
    const std::string limit = localization::GetTextWithKeyOnly("OTHERLIMIT");
    c.ui.failmessage->SetText(
        flipfont::Reverse(localization::lefttoright ? used + " " + limit : limit + " " + used, nullptr, true));
    c.PlateCleaner();
    c.ShowTextInBorder(number, service_text, period_text);
  }
  Hide(c.ui.blackmask);
}

}  // namespace zw::lookup
