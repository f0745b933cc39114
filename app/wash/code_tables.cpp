// The display texts of the vehicle type, service and period codes, and the
// period drop-down of the vehicle editor. Codes are compared as exact texts.
#include <string>
#include <string_view>

#include "foundation/localization.h"
#include "foundation/text_readers.h"
#include "shell/cameracode.h"

namespace zw {

namespace {
const char* TypeKey(const std::string& pp) {
  if (pp == "0" || pp == "1") return "PERSO";
  if (pp == "2") return "4X4";
  if (pp == "3") return "MINIVAN";
  if (pp == "4") return "BIGCOMMERCIAL";
  return nullptr;
}

const char* ServiceKey(const std::string& pp) {
  if (pp == "1") return "SERVICE1";
  if (pp == "2") return "SERVICE2";
  if (pp == "3") return "SERVICE3";
  if (pp == "4") return "SERVICE4";
  return nullptr;
}

// "-1" reads "None", a code of the table its text as `lookup` gives it, any other the empty text.
std::string CodeText(const char* (*key_of)(const std::string&), const std::string& pp,
                     std::string (*lookup)(std::string_view)) {
  if (pp == "-1") return "None";
  const char* key = key_of(pp);
  return key ? lookup(key) : "";
}
}  // namespace

std::string cameracode::GetTypeString(const std::string& pp) {
  return CodeText(TypeKey, pp, localization::GetTextWithKey);
}

std::string cameracode::GetTypeStringLogical(const std::string& pp) {
  return CodeText(TypeKey, pp, localization::GetTextWithKeyOnly);
}

std::string cameracode::GetServiceString(const std::string& pp) {
  return CodeText(ServiceKey, pp, localization::GetTextWithKey);
}

std::string cameracode::GetServiceStringLogical(const std::string& pp) {
  return CodeText(ServiceKey, pp, localization::GetTextWithKeyOnly);
}

namespace {
struct PeriodKeys {
  const char* code;
  const char* name;
  const char* in_sentence;
};
// Lookups match the code text, not the position. PeriodSetting counts up to 7 by itself, so a new
// row also needs that bound raised.
constexpr PeriodKeys kPeriods[] = {
    {"1", "DAY", "PERIOD_DAY"},       {"2", "WEEK", "PERIOD_WEEK"},         {"3", "WEEK2", "PERIOD_2WEEK"},
    {"4", "MONTH", "PERIOD_MONTH"},   {"5", "MONTH3", "PERIOD_3MONTHS"},    {"6", "MONTH6", "PERIOD_6MONTHS"},
    {"7", "YEAR", "PERIOD_YEAR"},
};
}  // namespace

std::string cameracode::GetPeriodString(const std::string& pp) const {
  for (const auto& p : kPeriods) {
    if (pp == p.code) return localization::GetTextWithKey(p.name);
  }
  return "";
}

// Gives the wording that WashesLeftSentence puts in its period placeholder, where GetPeriodString
// gives the one for the drop-down.
std::string cameracode::GetPeriodStringSpecial(const std::string& pp) const {
  for (const auto& p : kPeriods) {
    if (pp == p.code) return localization::GetTextWithKey(p.in_sentence);
  }
  return "";
}

void cameracode::PeriodSetting() {
  SceneObject* period = ui.EditPeriod;
  if (!period) return;
  // Clearing first keeps a repeated call from doubling the entries. With "DEFAULT" at index 0, an
  // option's index equals its period code; a periodlimitator of 4 gives five options, 0 to 4.
  period->ClearOptions();
  period->AddOption(localization::GetTextWithKey("DEFAULT"));
  for (int code = 1; code <= periodlimitator && code <= 7; ++code) {
    period->AddOption(GetPeriodString(std::to_string(code)));
  }
}

namespace {
std::string Bold(const std::string& value) { return "<b>" + value + "</b>"; }

}  // namespace

std::string cameracode::WashesLeftSentence(int left, int max, const std::string& service,
                                           const std::string& period) {
  const std::string b_nr = Bold(std::to_string(left));
  const std::string b_service = Bold(service);
  const std::string b_max = Bold(std::to_string(max));
  const std::string b_period = Bold(period);
  // Each line is in display order before a value goes into its placeholder,
  // which stands alone between words, so the value lands where it reads.
  if (localization::IsHebrew()) {
    // The singular has a text of its own, used without inserting the number. The count and the
    // maximum choose separately, so 1 left of 4 joins RP_1_ONE with RP_4.
    const std::string first = left == 1 ? localization::GetTextWithKey("RP_1_ONE")
                                        : ReplaceAll(localization::GetTextWithKey("RP_1"), "צצצ", b_nr);
    const std::string allowance = max == 1 ? localization::GetTextWithKey("RP_4_ONE")
                                           : ReplaceAll(localization::GetTextWithKey("RP_4"), "עעע", b_max);
    return first + "\n" + localization::GetTextWithKey("RP_2") + "\n" +
           ReplaceAll(localization::GetTextWithKey("RP_3"), "ללל", b_service) + "\n" + allowance + "\n" +
           ReplaceAll(localization::GetTextWithKey("RP_5"), "טטט", b_period);
  }
  std::string text = localization::GetTextWithKey(left == 1 ? "REMAINPERIOD_ONE" : "REMAINPERIOD");
  // The replacements run one after another on the same text, so a value containing a later
  // placeholder would have it replaced too. The pairs point at the locals above, which outlive the
  // loop.
  for (const auto& [placeholder, value] :
       {std::pair<const char*, const std::string*>{"<nr>", &b_nr}, {"<type>", &b_service}, {"<period>", &b_period},
        {"<max>", &b_max}}) {
    text = ReplaceAll(text, placeholder, *value);
  }
  return text;
}

void cameracode::ShowTextInBorder(SceneObject* number, const std::string& _productservice,
                                  const std::string& _productperiod) {
  if (!number) return;
  // Works on the integer members, not the text ones, so ApplyCompanyDefaults must have set the
  // maximum before this runs.
  int left = _productmaxservices - _productnrservices;
  if (platetype == "gift") {
    // A gift reads as 1 left of 1 whatever the counts: 5 used of 5 would otherwise show 0. The
    // member keeps this 1 after the call, and Decide compares it with the used count, so the
    // decision has to come before the display.
    _productmaxservices = 1;
    left = 1;
  }
  number->SetText(WashesLeftSentence(left, _productmaxservices, _productservice, _productperiod));
}

}  // namespace zw
