// The controller's start-up sequence, frame step, pause and resume, and the
// moves between the login screen and the working screen.
#include <string>

#include "foundation/app_context.h"
#include "foundation/bufferme.h"
#include "foundation/build_settings.h"
#include "foundation/devicelog.h"
#include "foundation/flipfont.h"
#include "foundation/localization.h"
#include "platform/clock.h"
#include "platform/device.h"
#include "platform/platform.h"
#include "platform/platform_settings.h"
#include "platform/scene.h"
#include "shell/cameracode.h"
#include "shell/persistent_keys.h"

namespace zw {

std::string cameracode::server_url;
SceneObject* cameracode::PlateNumber = nullptr;
std::string cameracode::myuniqueidentifier;
std::string cameracode::companyid;
std::string cameracode::serviceprovider;
cameracode* cameracode::myself = nullptr;
bool cameracode::loggedinwith_a = false;

void cameracode::ResetClassDefaults() {
  const BuildSettings* settings = CurrentContext().settings;
  server_url = settings ? settings->production_api_url : "";
  PlateNumber = nullptr;
  myuniqueidentifier.clear();
  companyid.clear();
  serviceprovider.clear();
  myself = nullptr;
  loggedinwith_a = false;
}

cameracode::cameracode() {
  VERSIONNUMBER = "091123 " + flipfont::Reverse("גרסת האפליקציה", nullptr, true);
  if (auto* clock = CurrentContext().platform ? CurrentContext().platform->clock : nullptr) lasttime = clock->LocalNow();
}

namespace {
DateTime Now() { return CurrentContext().platform->clock->LocalNow(); }
PlatformSettings& PlainSettings() { return *CurrentContext().platform->settings; }
}  // namespace

void cameracode::RollMonthCounters() {
  const int m = Now().Month();
  if (!bufferme::HasKey(keys::kCurMonthNr)) {
    bufferme::SetInt(keys::kCurMonthNr, m);
    bufferme::SetInt(keys::kCurMonthCnt, 0);
    return;
  }
  const int stored = bufferme::GetInt(keys::kCurMonthNr, 0);
  if (stored == m) return;
  bufferme::SetInt(keys::kLastMonthNr, stored);
  bufferme::SetInt(keys::kLastMonthCnt, bufferme::GetInt(keys::kCurMonthCnt, 0));
  bufferme::SetInt(keys::kCurMonthNr, m);
  bufferme::SetInt(keys::kCurMonthCnt, 0);
}

void cameracode::ChooseServerUrl() {
  server_url = CurrentContext().settings->production_api_url;
  if (PlainSettings().HasKey(keys::kNextServerUrl)) server_url = PlainSettings().GetString(keys::kNextServerUrl);
}

void cameracode::ShowServerType() {
  const bool test = PlainSettings().HasKey(keys::kNextServerUrl) &&
                    PlainSettings().GetString(keys::kNextServerUrl) == CurrentContext().settings->test_api_url;
  ui.servertypeText->SetShown(test);
  ui.servertype->SetShown(test);
}

void cameracode::FillDropdowns() {
  for (SceneObject* d : {ui.EditService, ui.EditPeriod, ui.EditNumber, ui.EditType, ui.EditPersonalType}) {
    d->ClearOptions();
  }
  ui.EditType->AddOption(localization::GetTextWithKey("DEFAULT"));
  for (const char* code : {"1", "2", "3", "4"}) {
    ui.EditType->AddOption(GetTypeString(code));
    ui.EditPersonalType->AddOption(GetTypeString(code));
  }
  ui.EditService->AddOption(localization::GetTextWithKey("DEFAULT"));
  for (const char* code : {"1", "2", "3", "4"}) ui.EditService->AddOption(GetServiceString(code));
  PeriodSetting();
  ui.EditNumber->AddOption(localization::GetTextWithKey("DEFAULT"));
  for (int i = 1; i <= 20; ++i) ui.EditNumber->AddOption(std::to_string(i));
}

void cameracode::Created() {
  // 1. Numbers and dates are always formatted the "en-US" way here ("." decimal point).
  // 2.
  devicelog::Log("cameracode start-up");

  std::vector<std::string> missing = BindScreens();
  if (!missing.empty()) {
    for (auto& m : missing) scene().startup_problems.push_back("the controller's screen object " + m);
    return;
  }
  bound = true;

  // 3-4.
  Hide(ui.Preview);
  Hide(ui.Preview2);
  Show(ui.Preview3);
  Hide(ui.refreshcam);
  lasttime = Now();
  // 5.
  RollMonthCounters();
  // 6-7.
  Show(ui.logonormal);
  pictureunderpressure = false;
  if (ui.SimpleCam) scene().Destroy(ui.SimpleCam);
  ui.SimpleCam = nullptr;
  ui.versionnumber->SetText(VERSIONNUMBER);
  // 8.
  StartTask("VerifyValidation", VerifyValidation());
  // 9.
  Hide(ui.subscribescreen);
  for (SceneObject* alert : {ui.alertpasswordmistake, ui.alerttandc, ui.alertphone, ui.alertpassword1,
                             ui.alertcomptype, ui.alertcompanyname, ui.alertloginname}) {
    Hide(alert);
  }
  Hide(ui.maintenance);
  // 10.
  if (PlainSettings().HasKey(keys::kNextServerUrl)) server_url = PlainSettings().GetString(keys::kNextServerUrl);
  // 11.
  Hide(ui.eyeclose);
  // 12-13.
  myself = this;
  PersonalUser = false;
  Hide(ui.cleanplate);
  myuniqueidentifier = platform().device ? platform().device->UniqueIdentifier() : "";
  // 14.
  Hide(ui.pleasecontact);
  Hide(ui.GoButton);
  Hide(ui.nocameramessage);
  // 16.
  StartGetMaintenance();
  StartTask("GetDateTime", GetDateTime());
  // 17.
  Hide(ui.blackmask);
  Hide(ui.extrablackmask);
  Hide(ui.flash);
  // 18.
  Hide(ui.personaltextbg);
  Hide(ui.errormessagebg);
  // 19.
  Hide(ui.AllowStats2);
  Hide(ui.topmenu_fleet);
  Hide(ui.topmenu_wash);
  // 21.
  ShowServerType();
  // 22.
  ui.directmapaccess->SetShown(!loggedinwith_a);
  ui.personaluser->SetShown(loggedinwith_a);
  ui.date->SetShown(loggedinwith_a);
  // 23-24.
  Hide(ui.thumbsup);
  Hide(ui.thumbsdown);
  Hide(ui.failcountertag);
  Hide(ui.selectedvehicule);
  Hide(ui.vehiculetoselect);
  // 26.
  for (SceneObject* o : {ui.grayborderextra, ui.gifttopplatepolice, ui.topplatepolice, ui.howtoaddplate,
                         ui.informationscreen, ui.personalscreen, ui.errorscreen, ui.errorscreennetwork}) {
    Hide(o);
  }
  // 27.
  Hide(ui.AddExistingButton);
  Hide(ui.GiftPopup);
  Hide(ui.CarTypePopup);
  // 29.
  FillDropdowns();
  // 30.
  Hide(ui.fleetscreen);
  Hide(ui.popup);
  // 31.
  if (bufferme::HasKey(keys::kLogin)) {
    Hide(ui.loginscreen);
    StartTask("ForcedLogin", ForcedLogin());
  }
  // 32.
  if (bufferme::HasKey(keys::kPersonal)) {
    PlateNumber->SetFieldTextQuiet(bufferme::GetString(keys::kPersonal));
    SelectPersonalUser();
  }
  // 33-34.
  Hide(ui.GoButton);
  Hide(ui.buyselect);
  Hide(ui.validationcodescreen);
  Hide(ui.validationsceen);
  RemoveButtons();
  // 35.
  for (SceneObject* d : {ui.EditService, ui.EditPeriod, ui.EditType, ui.EditNumber}) R2LDrop(d);
  // 36.
  WebCamStart(true);
}

void cameracode::Update() {
  if (!bound) return;
  // 1. The test-mode press count lapses after 5 minutes.
  if (cheatcode > 0) {
    // Through whole milliseconds, so that exactly five minutes compares exactly.
    const double minutes = Now().SecondsSince(DateTime::FromOADate(lastCheatDate)) / 60.0;
    if (minutes > 5.0) cheatcode = 0;
  }
  // 2-3.
  CheckUponAllButtonsBlack();
  BlackCheck();
  // 4.
  if (PlateNumber->FieldText().empty()) {
    for (SceneObject* b : {ui.GoButton, ui.AddButton, ui.GiftButton, ui.DeleteGift, ui.AddExistingButton}) {
      if (b->ShownInTree()) b->SetShown(false);
    }
  }
  // 5.
  const bool label_visible = ui.personaltext->ShownInTree();
  const bool bg_visible = ui.personaltextbg->ShownInTree();
  if (label_visible && !bg_visible) ui.personaltextbg->SetShown(true);
  if (!label_visible && bg_visible) ui.personaltextbg->SetShown(false);
}

void cameracode::ApplicationPause(bool paused) {
  if (paused || !bound) return;
  Hide(ui.pleasecontact);
  StartTask("GetCarWashes", GetCarWashes());
  devicelog::Log("cameracode resumed");
  if (!PersonalUser && IsCarwash()) {
    PlateCleaner();
    QuitButton();
  }
  lasttime = Now();
  if (!firstfocus) StartTask("WaitToCheckBlack", WaitToCheckBlack());
  firstfocus = false;
}

void cameracode::StartApp() {
  cheatcode = 0;
  Hide(ui.line0);
  WebCamStart(false);
  if (PersonalUser) {
    Hide(ui.FleetButtons);
    if (!PlateNumber->FieldText().empty()) LitGreen();
  } else if (IsFleet()) {
    ui.FleetButtons->SetShown(!NotAllowedToEdit);
    for (SceneObject* b : {ui.GiftButton, ui.DeleteGift, ui.AddButton, ui.AddExistingButton, ui.DeleteButton,
                           ui.EditButton, ui.GoButton}) {
      Hide(b);
    }
  } else if (IsCarwash()) {
    Hide(ui.FleetButtons);
  }
  Hide(ui.loginscreen);
  Hide(ui.bigmask);
}

void cameracode::ResetBigMask() {
  avoiddoubleclick = false;
  Hide(ui.bigmask);
}

void cameracode::CompleteResetScene() {
  if (!bound) return;
  // 1-2.
  devicelog::Log("CompleteResetScene");
  Hide(ui.pleasecontact);
  ChooseServerUrl();
  ShowServerType();
  // 3.
  Hide(ui.GiftPopup);
  Hide(ui.CarTypePopup);
  Hide(ui.cleanplate);
  ui.loginerror->SetText("");
  avoiddoubleclick = false;
  ui.loginusername->SetFieldTextQuiet("");
  ui.loginpassword->SetFieldTextQuiet("");
  PlateNumber->SetFieldTextQuiet("");
  pictureunderpressure = false;
  // 4.
  for (SceneObject* o : {ui.maintenance, ui.GoButton, ui.blackmask, ui.flash, ui.personaltextbg, ui.errormessagebg,
                         ui.topmenu_fleet, ui.topmenu_wash}) {
    Hide(o);
  }
  // 5.
  ui.personaluser->SetShown(loggedinwith_a);
  ui.date->SetShown(loggedinwith_a);
  // 6.
  for (SceneObject* o : {ui.thumbsup, ui.thumbsdown, ui.failcountertag, ui.selectedvehicule, ui.vehiculetoselect,
                         ui.informationscreen, ui.personalscreen, ui.errorscreen, ui.errorscreennetwork,
                         ui.fleetscreen, ui.popup, ui.subscribescreen}) {
    Hide(o);
  }
  // 7.
  if (bufferme::HasKey(keys::kLogin)) {
    devicelog::Log("CompleteResetScene start ForcedLogin");
    Hide(ui.loginscreen);
    StartTask("ForcedLogin", ForcedLogin());
  } else if (bufferme::HasKey(keys::kLastValidLogin)) {
    devicelog::Log("CompleteResetScene try find lastvalidlogin before ForcedLogin");
    devicelog::Log("copy lastvalidlogin[" + bufferme::GetString(keys::kLastValidLogin) + "] to login[" +
                   bufferme::GetString(keys::kLogin) + "]");
    bufferme::SetString(keys::kLogin, bufferme::GetString(keys::kLastValidLogin));
    bufferme::SetString(keys::kPassword, bufferme::GetString(keys::kLastValidPassword));
    StartTask("ForcedLogin", ForcedLogin());
  }
  // 8.
  if (bufferme::HasKey(keys::kPersonal)) {
    PlateNumber->SetFieldTextQuiet(bufferme::GetString(keys::kPersonal));
    SelectPersonalUser();
  }
  // 9-11.
  Hide(ui.GoButton);
  Hide(ui.buyselect);
  Hide(ui.validationcodescreen);
  Hide(ui.blackmask);
  Show(ui.loginscreen);
  Hide(ui.validationsceen);
  RemoveButtons();
  CheatOn();
}

}  // namespace zw
