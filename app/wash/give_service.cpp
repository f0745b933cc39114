// Recording a wash on the server at once when the lookup finds the vehicle
// eligible, the result and refusal displays with the skip button, the return
// to the camera picture (QuitButton), the replay check and the wash-station
// count of the fleet menu.
//
// Only a reply that is a JSON object with a text "code" without "fail" counts
// as a recorded wash. A reply that cannot be read leaves the outcome unknown,
// so it is handled as a lost one: the network screen, whose retry sends the
// same recording. Neither reaches the local list of recent washes or the
// month counter.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include <nlohmann/json.hpp>

#include "foundation/bufferme.h"
#include "foundation/connection.h"
#include "foundation/dates.h"
#include "foundation/devicelog.h"
#include "foundation/flipfont.h"
#include "foundation/helper.h"
#include "foundation/localization.h"
#include "foundation/server_api.h"
#include "foundation/text_readers.h"
#include "platform/clock.h"
#include "platform/platform.h"
#include "platform/scene.h"
#include "shell/cameracode.h"
#include "shell/persistent_keys.h"
#include "wash/wash_line.h"

namespace zw {

namespace {

using nlohmann::json;

constexpr Rgba kOpaqueWhite{255, 255, 255, 255};

DateTime LocalNow(const cameracode& c) { return c.platform().clock->LocalNow(); }

// "yyyy-mm-dd hh:mm:ss", as the server dates a wash.
std::string ServerDateText(const DateTime& t) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t.Year(), t.Month(), t.Day(), t.Hour(), t.Minute(),
                t.Second());
  return text;
}

// What the recording sent, kept for the result and the local line even when
// a later lookup overwrites the product record meanwhile.
struct Recording {
  std::string plate, inputtype, producttype, productservice, productperiod;
};

enum class Outcome { Empty, Unreadable, Refused, Recorded };

Outcome OutcomeOf(const std::string& text, const json& reply) {
  if (text.empty()) return Outcome::Empty;
  const std::optional<std::string> status = StatusText(reply);
  if (!status) return Outcome::Unreadable;
  return ServiceStatusIsRefusal(*status) ? Outcome::Refused : Outcome::Recorded;
}

// Waits `tenths` times 0.1 seconds, looking at the skip button before each
// tenth. The tenths are counted from the start, so that frames that end a
// little after a tenth do not add up over a long display.
Task<> WaitOrSkip(const cameracode* c, int tenths) {
  const double start = c->time().time;
  for (int i = 1; i <= tenths && !c->_SkipDisplayScreen; ++i) {
    const double left = start + 0.1 * i - c->time().time;
    if (left > 0) co_await Seconds(left);
  }
}

}  // namespace

void cameracode::GiveServiceButton() {}

void cameracode::SkipDisplayScreen() { _SkipDisplayScreen = true; }

Task<> cameracode::_GiveServiceButton() {
  for (SceneObject* o : {ui.service, ui.thumbsup, ui.thumbsdown, ui.failservice, ui.failcountertag, ui.countertag,
                         ui.failmessage, ui.info_Number}) {
    Hide(o);
  }
  connection::Log("=== Start:" + ServerDateText(LocalNow(*this)) + "  " + companyid);
  // What this recording sends, taken now: the display of an earlier one may
  // still run, and it clears the plate field before it ends.
  const Recording rec{PlateNumber->FieldText(), plateinputtype, producttype, productservice, productperiod};
  ServerForm form;
  form.Add("productid", productid);
  form.Add("companyid", companyid);
  form.Add("companyname", productcompanyname);
  form.Add("servicetype", rec.productservice);
  form.Add("producttype", rec.producttype);
  form.Add("serviceprovider", serviceprovider);
  form.Add("serviceprovidername", serviceprovidername);
  form.Add("licenseplate", rec.plate);
  form.Add("inputtype", rec.inputtype);
  if (rec.plate.empty()) co_return;  // no request names an empty plate
  if (_GiveServiceButton_working) {
    // An eligible car is never dropped: it is recorded once the display of the
    // earlier recording ends.
    devicelog::Log("_GiveServiceButton waits for the running display:" + rec.plate);
    while (_GiveServiceButton_working) co_await NextFrame();
    Show(ui.informationscreen);
  }

  Show(ui.extrablackmask);
  _GiveServiceButton_working = true;
  handledplate = rec.plate;
  const std::string product = productidentifier;  // the lookup this recording follows
  devicelog::Log("_GiveServiceButton:" + rec.plate);
  CheatOff();
  _SkipDisplayScreen = false;

  std::string text = Check5Min();
  while (text.empty()) {
    const ServerReply reply = co_await Post(endpoint::kSetService, form);
    Hide(ui.extrablackmask);
    const bool unreadable = !reply.network_failed() &&
                            OutcomeOf(reply.text, reply.json) == Outcome::Unreadable;
    if (!reply.network_failed() && !unreadable) {
      text = reply.text;
      break;
    }
    if (unreadable) devicelog::Log("_GiveServiceButton() unreadable reply, outcome unknown");
    // The wash may have been recorded and only its reply lost or garbled.
    // Retry sends the same recording again (the server answers a repeat with
    // its first reply); skip returns to the camera picture with the plate kept.
    OnFailConnect();
    CheatOn();
    if (!co_await AwaitRetryOrSkip()) {
      Hide(ui.errorscreennetwork);
      if (productidentifier == product) {
        recordedproduct = product;
        recordinglost = true;
      }
      _GiveServiceButton_working = false;
      QuitButton();
      WritePlate(rec.plate);  // kept, and offered to go again
      co_return;
    }
    CheatOff();
    Show(ui.extrablackmask);
    devicelog::Log("_GiveServiceButton sent again:" + rec.plate);
  }
  Hide(ui.extrablackmask);
  connection::Log("=== After call:" + ServerDateText(LocalNow(*this)));

  const json reply = json::parse(text, nullptr, false);
  const Outcome outcome = OutcomeOf(text, reply);
  if (outcome != Outcome::Empty) connection::Log("SET:" + text);
  if (outcome == Outcome::Refused || outcome == Outcome::Unreadable) {
    if (outcome == Outcome::Unreadable) devicelog::Log("_GiveServiceButton() unreadable reply");
    Show(ui.thumbsdown);
    Show(ui.failservice);
    Show(ui.failcountertag);
    Show(ui.failmessage);
    ui.failmessage->SetText(localization::GetTextWithKey(outcome == Outcome::Refused ? "OTHERLIMIT" : "FAIL_UNKNOW"));
    PlateCleaner();
    co_await WaitOrSkip(this, 60);
    // The refusal's display ends here, and with it the recording: the next
    // car may be recorded at once.
    CheatOn();
    _GiveServiceButton_working = false;
    Hide(ui.extrablackmask);
    QuitButton();
    co_return;
  }
  if (outcome == Outcome::Recorded) {
    // The count the reply gives, known from the moment the wash is shown
    // recorded; the sentence shows it after the thumbs-up.
    productnrservices = std::to_string(Helper::GetDictionaryInt(reply, "currentservices"));
    const bool has_gift = reply.contains("gift");
    const bool gift = has_gift && reply["gift"].is_boolean() && reply["gift"].get<bool>();
    if (gift) productmaxservices = productnrservices;
    // A reply's count may be anywhere in the 32-bit range: the difference is
    // taken in a double, which holds it exactly, and held inside that range.
    int max = ParseInt32(productmaxservices);
    int left = TruncateToInt32(double(max) - double(ParseInt32(productnrservices)));
    if (has_gift && gift) left = max = std::max(max, 1) - 1;
    if (productidentifier == product) {
      recordedproduct = product;
      recordinglost = false;
      recordedwashesleft = left;
      recordedwashesmax = max;
    }
    Show(ui.info_Number);
    Show(ui.thumbsup);
    co_await Seconds(2);

    if (has_gift) devicelog::Log("_GiveServiceButton() gift");
    devicelog::Log("_GiveServiceButton() fillsceen");
    const std::string period_text = GetPeriodStringSpecial(rec.productperiod);
    const std::string service_text = GetServiceString(rec.productservice);
    ui.info_Number->SetText(WashesLeftSentence(left, max, service_text, period_text));

    // A reply without a readable date still dates the line: the wash is now.
    std::string date = TextOf(reply, "date");
    if (!dates::ParseServerTime(date)) date = ServerDateText(LocalNow(*this));
    washline::StoreNewestWash(washline::FormatWashLine(
        {date, GetTypeString(rec.producttype), rec.plate, rec.inputtype == "auto", service_text}));
    bufferme::SetInt(keys::kCurMonthCnt, bufferme::GetInt(keys::kCurMonthCnt, 0) + 1);
  }

  PlateCleaner();
  connection::Log("=== Waiting 120:" + ServerDateText(LocalNow(*this)));
  co_await WaitOrSkip(this, 120);
  CheatOn();
  _GiveServiceButton_working = false;
  Hide(ui.extrablackmask);
  QuitButton();
}

void cameracode::QuitButton() {
  devicelog::Log("QuitButton");
  selected_vehicule = 0;
  if (webcamTexture) webcamTexture->Play();
  StopTask("FailReset");
  Show(ui.picturebutton);
  GoButtonPress = false;
  if (ui.buyselect && ui.buyselect->shown()) {
    ui.buyselect->SetShown(false);
    return;
  }
  CheatOn();
  Hide(ui.informationscreen);
  validservicebutton = false;
  Hide(ui.personalscreen);
  Hide(ui.errorscreen);
  Hide(ui.fleetscreen);
}

Task<> cameracode::FailReset() {
  CheatOff();
  ui.info_CompanyName->label.color = kOpaqueWhite;
  ui.info_ProdType->label.color = kOpaqueWhite;
  co_await WaitOrSkip(this, 100);
  CheatOn();
  QuitButton();
}

std::string cameracode::Check5Min() {
  if (bufferme::GetString(keys::k5MinPlate) != PlateNumber->FieldText()) return "";
  const double when = TryParseDouble(bufferme::GetString(keys::k5MinTime)).value_or(0);
  const double minutes = LocalNow(*this).SecondsSince(DateTime::FromOADate(when)) / 60.0;
  if (minutes >= 10) return "";
  devicelog::Log("Check5Min valid");
  return bufferme::GetString(keys::k5MinText);
}

Task<> cameracode::GetCarWashes() {
  ServerForm form;
  form.Add("command", "stats");
  const ServerReply reply = co_await Post(endpoint::kStats, std::move(form));
  if (reply.network_failed()) co_return;
  devicelog::Log("GetCarWashes() stats received");
  // Without a readable count the line keeps its previous text.
  const std::optional<long long> washes = IntegerOf(reply.json, "nrcarwashes");
  if (!washes) co_return;
  SceneObject* line = ui.topmenu_fleet ? ui.topmenu_fleet->FindInChildren("line4beta") : nullptr;
  if (!line) co_return;
  const std::string count = std::to_string(*washes);
  if (SceneObject* text = line->FindInChildren("Text")) {
    text->SetText(flipfont::Reverse("כנס למפה לראות איפה השטיפות שלנו, אנו עובדים עם:", nullptr, true));
  }
  if (SceneObject* text2 = line->FindInChildren("Text2")) {
    text2->SetText(flipfont::Reverse("תחנות רחיצה " + count, nullptr, true));
  }
}

}  // namespace zw
