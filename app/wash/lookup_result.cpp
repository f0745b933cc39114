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
#include "foundation/text_readers.h"
#include "shell/cameracode.h"
#include "wash/plate_lookup.h"

namespace zw::lookup {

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

// The labels of the screen being filled (personal or information screen).
struct ProductLabels {
  SceneObject* number;
  SceneObject* plate;
  SceneObject* type;
};

ProductLabels LabelsOf(cameracode& c, bool personal) {
  if (personal) return {c.ui.personal_Number, c.ui.personal_PlateNr, c.ui.personal_ProdType};
  return {c.ui.info_Number, c.ui.info_PlateNr, c.ui.info_ProdType};
}

// The company's name on the information screen, in black.
void FillCompanyHeader(cameracode& c) {
  // The company name comes from the server in reading order.
  c.ui.info_CompanyName->SetText(flipfont::Reverse(c.productcompanyname, nullptr, true));
  c.ui.info_CompanyName->label.color = kOpaqueBlack;
  c.ui.info_ProdType->label.color = kOpaqueBlack;
}

// A personal product of the personal company without a maximum: its washes
// left are the sum of its service lines.
bool CountsByServiceLines(const cameracode& c, bool personal) {
  return personal && cameracode::companyid == "1" && c.productmaxservices == "0";
}

void ShowServiceLinesLeft(cameracode& c, SceneObject* number) {
  long long total = 0;
  for (const std::string* count : {&c.productservice1, &c.productservice2, &c.productservice3, &c.productservice4}) {
    total += std::max(0, ParseInt32(*count));
  }
  const std::string left = localization::GetTextWithKeyOnly(total == 1 ? "SERVICES_LEFT_ONE" : "SERVICES_LEFT");
  const std::string figure = std::to_string(total);
  number->SetText(flipfont::Reverse(localization::lefttoright ? figure + " " + left : left + " " + figure, nullptr, true));
}

// The company defaults in place of the product's "0" codes.
void ApplyCompanyDefaults(cameracode& c) {
  if (c.producttype == "0") c.producttype = c.defaultproducttype;
  if (c.productperiod == "0") c.productperiod = c.defaultperiod;
  if (c.productservice == "0") c.productservice = c.defaultservice;
  if (c.productmaxservices == "0") c.productmaxservices = c.defaultmaxservices;
  c._productmaxservices = ParseInt32(c.productmaxservices);
}

// Hour limits below one hour are kept as the defaults: 64 hours between
// manual entries, 4 between photos.
void KeepHourLimitsAtLeastOne(cameracode& c) {
  if (c.testhourslimit < 1) c.testhourslimit = 64;
  if (c.invalidphotohours < 1) c.invalidphotohours = 4;
}

enum class Decision { TooSoon, PersonalCount, Eligible, UsedUp };

// Whether the vehicle may be washed now. `recent` is the replay text of a
// recording within the last five minutes ("" when there is none).
Decision Decide(cameracode& c, bool personal, const std::string& recent) {
  KeepHourLimitsAtLeastOne(c);
  const double hours = c.currenttime.SecondsSince(c.mylastdate) / 3600.0;
  const bool too_soon = recent.empty() && ((c.plateinputtype == "manu" && hours < c.testhourslimit) ||
                                           (c.plateinputtype == "auto" && hours < c.invalidphotohours));
  const bool gift_left = c.platetype == "gift" && c._productmaxservices != 0 &&
                         c._productmaxservices == c._productnrservices;
  if (too_soon) return Decision::TooSoon;
  if (personal) return Decision::PersonalCount;
  if (!recent.empty() || c._productnrservices < c._productmaxservices || gift_left) return Decision::Eligible;
  return Decision::UsedUp;
}

void ShowTooSoon(cameracode& c, bool personal, SceneObject* number, const std::string& service_text,
                 const std::string& period_text) {
  ShowRefusal(c, "GetVehiculeInformation() Time limit Wait: ");
  c.ui.failmessage->SetText(localization::GetTextWithKey("MINTIMELIMIT"));
  c.PlateCleaner();
  if (personal) {
    // The personal screen has no reason label of its own: its counter says why.
    number->SetText(localization::GetTextWithKey("MINTIMELIMIT"));
  } else {
    c.ShowTextInBorder(number, service_text, period_text);
  }
}

// Shows the go-ahead and starts the recording when the wash button asked for it.
void ShowEligible(cameracode& c) {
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
}

void ShowUsedUp(cameracode& c) {
  ShowRefusal(c, "GetVehiculeInformation() Service refused: ");
  const std::string used = std::to_string(c._productnrservices) + "/" + std::to_string(c._productmaxservices);
  const std::string limit = localization::GetTextWithKeyOnly("OTHERLIMIT");
  c.ui.failmessage->SetText(
      flipfont::Reverse(localization::lefttoright ? used + " " + limit : limit + " " + used, nullptr, true));
  c.PlateCleaner();
}

}  // namespace

void ShowProductAndDecide(cameracode& c) {
  const bool personal = c.PersonalUser;
  const ProductLabels labels = LabelsOf(c, personal);
  if (personal) {
    FillPersonalScreen(c);
  } else {
    FillCompanyHeader(c);
  }
  labels.plate->SetText(c.productidentifier);
  c.pictureunderpressure = false;

  if (CountsByServiceLines(c, personal)) {
    ShowServiceLinesLeft(c, labels.number);
    Hide(c.ui.blackmask);
    return;
  }

  ApplyCompanyDefaults(c);
  labels.type->SetText(cameracode::GetTypeString(c.producttype));
  const std::string period_text = c.GetPeriodStringSpecial(c.productperiod);
  const std::string service_text = cameracode::GetServiceString(c.productservice);
  const std::string recent = c.Check5Min();
  switch (Decide(c, personal, recent)) {
    case Decision::TooSoon:
      ShowTooSoon(c, personal, labels.number, service_text, period_text);
      break;
    case Decision::PersonalCount:
      labels.number->SetText(PersonalWashesLeft(c, service_text));
      break;
    case Decision::Eligible:
      ShowEligible(c);
      c.ShowTextInBorder(labels.number, service_text, period_text);
      break;
    case Decision::UsedUp:
      ShowUsedUp(c);
      c.ShowTextInBorder(labels.number, service_text, period_text);
      break;
  }
  Hide(c.ui.blackmask);
}

}  // namespace zw::lookup
