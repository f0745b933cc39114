// Gift washes: the gift popup with its service and car-type choices, the
// number of washes, the gift request and the removal of this company's
// gifts on the plate (after the confirmation popup).
//
// A gift whose reply is lost or cannot be read (no JSON object with a
// readable "code") may have been given: the network screen waits for its
// retry, which sends the same gift again (the server answers a repeat with
// the first gift), or its skip, which brings the popup back as it was typed.
// Such a reply to a removal counts as a refusal: its message is shown.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "foundation/bufferme.h"
#include "foundation/devicelog.h"
#include "foundation/localization.h"
#include "foundation/server_api.h"
#include "foundation/server_api_tags.h"
#include "foundation/text_readers.h"
#include "shell/cameracode.h"
#include "shell/persistent_keys.h"

namespace zw {

namespace {

// The chosen option in the screens' accent colour, the others as their buttons are.
constexpr Rgba kChoiceSelected{0x1D, 0x4E, 0xD8, 255};
constexpr Rgba kChoiceOther{0xE6, 0xED, 0xFB, 255};
constexpr Rgba kChoiceLabelSelected{255, 255, 255, 255};
constexpr Rgba kChoiceLabelOther{0x1E, 0x3A, 0x8A, 255};

// Colours a choice group: the n-th (1 to 4) as selected, the others not.
void ColourChoices(SceneObject* const (&images)[4], SceneObject* const (&labels)[4], int n) {
  // n counts from 1 and i from 0, so n = 2 selects index 1. An n outside 1 to 4 leaves all four
  // unselected, and null images or labels are skipped.
  for (int i = 0; i < 4; ++i) {
    const bool selected = i + 1 == n;
    if (images[i]) images[i]->color = selected ? kChoiceSelected : kChoiceOther;
    if (labels[i]) labels[i]->label.color = selected ? kChoiceLabelSelected : kChoiceLabelOther;
  }
}

SceneObject* TextOfChoice(SceneObject* choice) { return choice ? choice->FindInChildren("Text") : nullptr; }

// The four choices `prefix` + "A" to "D" under `popup`, each with its text.
void FindChoices(SceneObject* popup, const std::string& prefix, std::array<SceneObject**, 4> choices,
                 std::array<SceneObject**, 4> texts) {
  for (std::size_t i = 0; i < choices.size(); ++i) {
    *choices[i] = popup->FindInChildren(prefix + static_cast<char>('A' + i));
    *texts[i] = TextOfChoice(*choices[i]);
  }
}

}  // namespace

void cameracode::GiveButton() {
  ui.giftplatenumber_validation->SetText("");
  if (SceneObject* plate = ui.GiftPopup->FindInChildren("giftplatenumber")) plate->SetText(PlateNumber->FieldText());
  if (SceneObject* text = ui.GiftPopup->FindInChildren("gifttext")) text->SetFieldTextQuiet("");
  Show(ui.GiftPopup);

  FindChoices(ui.GiftPopup, "Gift", {&GiftA, &GiftB, &GiftC, &GiftD}, {&GiftAText, &GiftBText, &GiftCText, &GiftDText});
  giftwashes = ui.GiftPopup->FindInChildren("giftwashes");

  if (giftwashes) {
    giftwashes->SetFieldTextQuiet(bufferme::HasKey(keys::kLastGiftAmount) ? bufferme::GetString(keys::kLastGiftAmount)
                                                                          : "1");
  }
  if (bufferme::HasKey(keys::kLastGiftServiceType)) {
    const int n = bufferme::GetInt(keys::kLastGiftServiceType, 0);
    if (n >= 1 && n <= 4) ChooseGiftService(n);
  } else {
    GiveB();
  }

  SceneObject* close = ui.GiftPopup->FindInChildren("closegiftpopup");
  if (PlateExitsAlready) {
    Show(close);
    return;
  }
  Hide(close);
  Show(ui.CarTypePopup);
  FindChoices(ui.CarTypePopup, "GiftType", {&GiftTypeA, &GiftTypeB, &GiftTypeC, &GiftTypeD},
              {&GiftTypeAText, &GiftTypeBText, &GiftTypeCText, &GiftTypeDText});
  GiveTypeA();
}

// Keeps the choice in giftservicetype for Sendgift, and in the settings so that GiveButton can
// offer it next time. n is stored unchecked; GiveButton does the range check when it reads it
// back.
void cameracode::ChooseGiftService(int n) {
  giftservicetype = n;
  ColourChoices({GiftA, GiftB, GiftC, GiftD}, {GiftAText, GiftBText, GiftCText, GiftDText}, n);
  bufferme::SetInt(keys::kLastGiftServiceType, n);
}

// Unlike the service, the car type is not written to the settings.
void cameracode::ChooseGiftCarType(int n) {
  giftcartype = n;
  ColourChoices({GiftTypeA, GiftTypeB, GiftTypeC, GiftTypeD},
                {GiftTypeAText, GiftTypeBText, GiftTypeCText, GiftTypeDText}, n);
}

void cameracode::LimitGiftWashes() {
  if (!giftwashes) giftwashes = ui.GiftPopup->FindInChildren("giftwashes");
  if (!giftwashes) return;
  const std::string& text = giftwashes->FieldText();
  // Digits beyond the 32-bit range are a larger number still, not "no number".
  int n = TryParseClampedInt32(text).value_or(0);
  if (n <= 0) n = 1;
  if (n >= 1000) n = 999;
  giftwashes->SetFieldTextQuiet(std::to_string(n));
}

void cameracode::CloseGiftPopup() {
  Hide(ui.GiftPopup);
  Hide(ui.CarTypePopup);
}

void cameracode::ValidateGift() { StartTask("Sendgift", Sendgift()); }

Task<> cameracode::Sendgift() {
  // Whether the car type was asked, to bring the popups back as they were.
  const bool cartype_asked = ui.CarTypePopup->shown();
  CloseGiftPopup();
  if (PlateNumber->FieldText().empty()) co_return;  // no request names an empty plate
  ServerForm form;
  form.Add("companyid", serviceprovider);
  form.Add("licenseplate", PlateNumber->FieldText());
  form.Add("servicetype", std::to_string(giftservicetype));
  form.Add("producttype", std::to_string(giftcartype));
  form.Add("command", "specialservice");
  SceneObject* text = ui.GiftPopup->FindInChildren("gifttext");
  form.Add("gifttext", text ? text->FieldText() : std::string());
  LimitGiftWashes();
  const std::string count = giftwashes ? giftwashes->FieldText() : std::string("1");
  form.Add("count", count);
  bufferme::SetString(keys::kLastGiftAmount, count);
  ServerReply reply = co_await Post(endpoint::kSetProduct, form);
  while (reply.network_failed() || !Readable(reply)) {
    devicelog::Log(reply.network_failed() ? "Sendgift() lost" : "Sendgift() unreadable reply, outcome unknown");
    OnFailConnect();
    if (!co_await AwaitRetryOrSkip()) {
      Hide(ui.errorscreennetwork);
      Show(ui.GiftPopup);  // with what was typed, to be sent again or closed
      if (cartype_asked) Show(ui.CarTypePopup);
      co_return;
    }
    devicelog::Log("Sendgift sent again:" + PlateNumber->FieldText());
    reply = co_await Post(endpoint::kSetProduct, form);
  }
  if (!GiftReplyAccepted(reply, "Sendgift() fail:", tag::kGiftRefused)) co_return;
  devicelog::Log("Sendgift() succeed");
  CheatOff();
  Show(ui.validationsceen);
  StartTask("CloseValidationScreenWaiter", CloseValidationScreenWaiter());
  PlateCleaner();
}

bool cameracode::GiftReplyAccepted(const ServerReply& reply, std::string_view log_prefix, const ErrorTag& refused) {
  if (reply.network_failed()) {
    OnFailConnect();
    return false;
  }
  if (Readable(reply) && !reply.refused()) return true;
  devicelog::Log(std::string(log_prefix) + (Readable(reply) ? reply.status() : std::string("unreadable reply")));
  ShowTagged(refused);
  return false;
}

// Sends nothing itself: it puts the plate in place of "<?>" in the localized question and opens
// the confirmation popup. The request is made by _ClickDeleteGift.
void cameracode::ClickDeleteGift() {
  editpressed = false;
  const std::string text =
      ReplaceAll(localization::GetTextWithKey("DOYOUWANTTODELETEGIFT"), "<?>", PlateNumber->FieldText());
  SetPopup(2, localization::GetTextWithKey("AREYOUSURE"), text);
}

Task<> cameracode::_ClickDeleteGift() {
  CloseGiftPopup();
  if (PlateNumber->FieldText().empty()) co_return;  // no request names an empty plate
  ServerForm form;
  form.Add("companyid", serviceprovider);
  form.Add("licenseplate", PlateNumber->FieldText());
  form.Add("command", "removegift");
  const ServerReply reply = co_await Post(endpoint::kSetProduct, std::move(form));
  if (!GiftReplyAccepted(reply, "_ClickDeleteGift() error:", tag::kGiftRemovalRefused)) co_return;
  devicelog::Log("_ClickDeleteGift() succeed");
  Hide(ui.DeleteGift);
  Show(ui.validationsceen);
}

}  // namespace zw
