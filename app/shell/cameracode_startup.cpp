// The controller's start-up sequence, frame step, pause and resume, and the
// moves between the login screen and the working screen.
#include <string>

#include "foundation/app_context.h"
#include "foundation/bufferme.h"
#include "foundation/build_settings.h"
#include "foundation/devicelog.h"
#include "foundation/flipfont.h"
#include "foundation/localization.h"
#include "foundation/server_api.h"
#include "platform/clock.h"
#include "platform/device.h"
#include "platform/platform.h"
#include "platform/platform_settings.h"
#include "platform/scene.h"
#include "shell/cameracode.h"
#include "shell/persistent_keys.h"

namespace zw {

// These statics belong to the class and outlive a controller, so ResetClassDefaults has to put
// each of them back before another run in the same process. A static added here needs a line there
// too.
std::string cameracode::server_url;
SceneObject* cameracode::PlateNumber = nullptr;
std::string cameracode::myuniqueidentifier;
std::string cameracode::companyid;
std::string cameracode::serviceprovider;
cameracode* cameracode::myself = nullptr;
bool cameracode::loggedinwith_a = false;

void cameracode::ResetClassDefaults() {
  // Without build settings the address starts empty; ChooseServerUrl later replaces either value.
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
  // The constructor tolerates a missing platform or clock and then leaves lasttime at its default.
  // Created sets it again through Now(), which has no such tolerance.
  if (auto* clock = CurrentContext().platform ? CurrentContext().platform->clock : nullptr) lasttime = clock->LocalNow();
}

namespace {
// Both helpers dereference the context unchecked, so the platform with its clock and settings must
// be installed before any method here uses them.
DateTime Now() { return CurrentContext().platform->clock->LocalNow(); }
PlatformSettings& PlainSettings() { return *CurrentContext().platform->settings; }
}  // namespace

// Keeps a count for the current month and one for the month before it in which the application
// ran. With month 3 and count 42 stored, a start in month 4 leaves last = 3 with 42 and current =
// 4 with 0. A start in month 6 instead would still record 3 as the last month. The first run has
// nothing to move and only creates the current pair.
void cameracode::RollMonthCounters() {
  const int m = Now().Month();
  if (!bufferme::HasKey(keys::kCurMonthNr)) {
    bufferme::SetInt(keys::kCurMonthNr, m);
    bufferme::SetInt(keys::kCurMonthCnt, 0);
    return;
  }
  const int stored = bufferme::GetInt(keys::kCurMonthNr, 0);
  if (stored == m) return;
  // The old month and its count are copied before the current keys are overwritten; the other
  // order would lose them.
  bufferme::SetInt(keys::kLastMonthNr, stored);
  bufferme::SetInt(keys::kLastMonthCnt, bufferme::GetInt(keys::kCurMonthCnt, 0));
  bufferme::SetInt(keys::kCurMonthNr, m);
  bufferme::SetInt(keys::kCurMonthCnt, 0);
}

void cameracode::ChooseServerUrl() { server_url = ChosenServerUrl(PlainSettings(), *CurrentContext().settings); }

void cameracode::ShowServerType() {
  // Reads the same two settings sources as ChooseServerUrl, so the label and the address agree
  // when the two are called together.
  const bool test = TestServerChosen(PlainSettings(), *CurrentContext().settings);
  if (test) ui.servertypeText->SetText(localization::GetTextWithKey("TESTSERVER"));
  ui.servertypeText->SetShown(test);
  ui.servertype->SetShown(test);
}

// Options are cleared first, so filling again does not duplicate them. Positions carry meaning: in
// EditType and EditService "DEFAULT" takes index 0 and code "3" sits at index 3, while
// EditPersonalType has no default entry and holds code "3" at index 2. In EditNumber the index
// equals the number, from 1 to 20.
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

// Without a stored plate nothing changes, so callers set the non-personal state first and let this
// override it.
void cameracode::RestorePersonalPlate() {
  if (!bufferme::HasKey(keys::kPersonal)) return;
  WritePlate(bufferme::GetString(keys::kPersonal));
  SelectPersonalUser();
}

void cameracode::Created() {
  // Numbers and dates are always formatted the "en-US" way here ("." decimal point).
  devicelog::Log("cameracode start-up");

  // Everything below dereferences ui members, so one missing object ends the start-up here. The
  // names go to startup_problems, and bound stays unset, which turns Update, ApplicationPause's
  // resume work and CompleteResetScene into no-ops.
  std::vector<std::string> missing = BindScreens();
  if (!missing.empty()) {
    for (auto& m : missing) scene().startup_problems.push_back("the controller's screen object " + m);
    return;
  }
  bound = true;

  Hide(ui.Preview);
  Hide(ui.Preview2);
  Show(ui.Preview3);
  Hide(ui.refreshcam);
  lasttime = Now();
  RollMonthCounters();
  Show(ui.logonormal);
  pictureunderpressure = false;
  if (ui.SimpleCam) scene().Destroy(ui.SimpleCam);
  // Cleared after the destroy so that no later code follows a pointer to a dead object.
  ui.SimpleCam = nullptr;
  ui.versionnumber->SetText(VERSIONNUMBER);
  StartTask("VerifyValidation", VerifyValidation());
  Hide(ui.subscribescreen);
  for (SceneObject* alert : {ui.alertpasswordmistake, ui.alerttandc, ui.alertphone, ui.alertpassword1,
                             ui.alertcomptype, ui.alertcompanyname, ui.alertloginname}) {
    Hide(alert);
  }
  Hide(ui.maintenance);
  ChooseServerUrl();
  Hide(ui.eyeclose);
  // Publishes the instance for code that has no reference to it, such as WriteAccount, after the
  // screens are bound.
  myself = this;
  // Must come before RestorePersonalPlate further down, which may select the personal user again.
  PersonalUser = false;
  Hide(ui.cleanplate);
  myuniqueidentifier = platform().device ? platform().device->UniqueIdentifier() : "";
  Hide(ui.pleasecontact);
  Hide(ui.GoButton);
  Hide(ui.nocameramessage);
  StartGetMaintenance();
  StartTask("GetDateTime", GetDateTime());
  Hide(ui.blackmask);
  Hide(ui.extrablackmask);
  Hide(ui.flash);
  Hide(ui.personaltextbg);
  Hide(ui.errormessagebg);
  Hide(ui.AllowStats2);
  Hide(ui.topmenu_fleet);
  Hide(ui.topmenu_wash);
  ShowServerType();
  // The map shortcut and the personal and date items are opposites: loggedinwith_a decides which
  // of them shows.
  ui.directmapaccess->SetShown(!loggedinwith_a);
  ui.personaluser->SetShown(loggedinwith_a);
  ui.date->SetShown(loggedinwith_a);
  Hide(ui.thumbsup);
  Hide(ui.thumbsdown);
  Hide(ui.failcountertag);
  Hide(ui.selectedvehicule);
  Hide(ui.vehiculetoselect);
  for (SceneObject* o : {ui.grayborderextra, ui.gifttopplatepolice, ui.topplatepolice, ui.howtoaddplate,
                         ui.informationscreen, ui.personalscreen, ui.errorscreen, ui.errorscreennetwork}) {
    Hide(o);
  }
  Hide(ui.AddExistingButton);
  Hide(ui.GiftPopup);
  Hide(ui.CarTypePopup);
  FillDropdowns();
  Hide(ui.fleetscreen);
  Hide(ui.popup);
  // A stored login skips the login screen and signs in as a background task; otherwise the login
  // screen is left as it was.
  if (bufferme::HasKey(keys::kLogin)) {
    Hide(ui.loginscreen);
    StartTask("ForcedLogin", ForcedLogin());
  }
  RestorePersonalPlate();
  // Hidden a second time because RestorePersonalPlate has written to the plate since the first
  // hide.
  Hide(ui.GoButton);
  Hide(ui.buyselect);
  Hide(ui.validationcodescreen);
  Hide(ui.validationsceen);
  RemoveButtons();
  for (SceneObject* d : {ui.EditService, ui.EditPeriod, ui.EditType, ui.EditNumber}) R2LDrop(d);
  WebCamStart(true);
}

// Runs once per frame and corrects state that other methods may have left behind, so each
// correction is made only where something differs.
void cameracode::Update() {
  if (!bound) return;
  // The test-mode press count lapses after 5 minutes.
  if (cheatcode > 0) {
    // Through whole milliseconds, so that exactly five minutes compares exactly.
    const double minutes = Now().SecondsSince(DateTime::FromOADate(lastCheatDate)) / 60.0;
    // Strictly more than five: after 300 seconds the count still stands, after 301 it is cleared.
    if (minutes > 5.0) cheatcode = 0;
  }
  CheckUponAllButtonsBlack();
  BlackCheck();
  if (PlateNumber->FieldText().empty()) {
    // Whatever their parent: one switched on under a hidden bar would appear with the bar.
    for (SceneObject* b : {ui.GoButton, ui.AddButton, ui.GiftButton, ui.DeleteGift, ui.AddExistingButton}) {
      if (b->shown()) b->SetShown(false);
    }
  }
  // The background follows the label's effective visibility, parents included, so hiding a parent
  // of the label also removes a background that sits elsewhere in the tree.
  const bool label_visible = ui.personaltext->ShownInTree();
  const bool bg_visible = ui.personaltextbg->ShownInTree();
  if (label_visible && !bg_visible) ui.personaltextbg->SetShown(true);
  if (!label_visible && bg_visible) ui.personaltextbg->SetShown(false);
}

// Only the return to the foreground does work; the pause itself is ignored.
void cameracode::ApplicationPause(bool paused) {
  if (paused || !bound) return;
  Hide(ui.pleasecontact);
  StartTask("GetCarWashes", GetCarWashes());
  devicelog::Log("cameracode resumed");
  // A car wash returns to an empty plate on resume, while a personal user keeps the plate.
  if (!PersonalUser && IsCarwash()) {
    PlateCleaner();
    QuitButton();
  }
  lasttime = Now();
  // While firstfocus is set the black-picture check is skipped; this call clears it, so later
  // resumes start the check.
  if (!firstfocus) StartTask("WaitToCheckBlack", WaitToCheckBlack());
  firstfocus = false;
}

// Moves from the login screen to the working screen. PersonalUser is tested first and so wins over
// the company kind; a fleet starts with its plate buttons hidden, and its own button group depends
// on NotAllowedToEdit.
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

// The double-click guard and the mask are released together, so input is not left half blocked.
void cameracode::ResetBigMask() {
  avoiddoubleclick = false;
  Hide(ui.bigmask);
}

// Returns the screens to their state before login without binding them again. It repeats much of
// Created, so an object hidden at start-up may need hiding here too.
void cameracode::CompleteResetScene() {
  if (!bound) return;
  devicelog::Log("CompleteResetScene");
  Hide(ui.pleasecontact);
  ChooseServerUrl();
  ShowServerType();
  Hide(ui.GiftPopup);
  Hide(ui.CarTypePopup);
  Hide(ui.cleanplate);
  ui.loginerror->SetText("");
  avoiddoubleclick = false;
  ui.loginusername->SetFieldTextQuiet("");
  ui.loginpassword->SetFieldTextQuiet("");
  // The plate is blanked before RestorePersonalPlate runs; reversed, the stored plate would be
  // wiped from the field.
  WritePlate("");
  pictureunderpressure = false;
  for (SceneObject* o : {ui.maintenance, ui.GoButton, ui.blackmask, ui.flash, ui.personaltextbg, ui.errormessagebg,
                         ui.topmenu_fleet, ui.topmenu_wash}) {
    Hide(o);
  }
  ui.personaluser->SetShown(loggedinwith_a);
  ui.date->SetShown(loggedinwith_a);
  for (SceneObject* o : {ui.thumbsup, ui.thumbsdown, ui.failcountertag, ui.selectedvehicule, ui.vehiculetoselect,
                         ui.informationscreen, ui.personalscreen, ui.errorscreen, ui.errorscreennetwork,
                         ui.fleetscreen, ui.popup, ui.subscribescreen}) {
    Hide(o);
  }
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
  RestorePersonalPlate();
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
