// The two top menus: the fleet menu, and the wash menu with the station's
// statistics and the wash lines recorded on this device.
#include <string>
#include <vector>

#include "fleet/convasswitcher.h"
#include "fleet/list_rows.h"
#include "foundation/bufferme.h"
#include "foundation/devicelog.h"
#include "foundation/helper.h"
#include "foundation/localization.h"
#include "foundation/text_readers.h"
#include "platform/scene.h"
#include "shell/cameracode.h"
#include "shell/persistent_keys.h"

namespace zw {

namespace {

// Does nothing when the menu, the line or its "Text" child is absent, so callers need not check.
void SetLineText(SceneObject* menu, const char* line, const char* key) {
  SceneObject* l = menu ? menu->FindInChildren(line) : nullptr;
  if (SceneObject* text = l ? l->FindInChildren("Text") : nullptr) text->SetText(localization::GetTextWithKey(key));
}

// The stored wash lines, newest first, in rows that alternate plain and white.
void FillWashLines(SceneObject& content) {
  bool plain = true;
  // The highest number is the newest line, so counting down to 1 puts it on top. Numbers with no
  // stored or an empty value are passed over.
  for (int n = keys::kNewestWashLine; n >= 1; --n) {
    const std::string key = keys::WashLineKey(n);
    if (!bufferme::HasKey(key)) continue;
    const std::string value = bufferme::GetString(key);
    if (value.empty()) continue;
    SceneObject* row = content.scene().Instantiate("washline", content);
    if (!row) break;
    if (SceneObject* text = row->FindInChildren("Text")) text->SetText(value);
    row->layout.scale = Vec2{1, 1};
    row->layout.rotation = 0;
    if (!plain) row->color = Rgba{255, 255, 255, 255};
    // Flipped only after a row is built, so gaps in the numbering don't disturb the alternation.
    plain = !plain;
  }
}

}  // namespace

// The fraction is dropped, and money gets a mark before its last three digits and the shekel sign
// in front: 12345 becomes "12`345" after the sign, while 999 has no mark.
std::string cameracode::StatText(float val, bool ismoney) {
  const long long v = TruncateToInt32(val);
  std::string digits = std::to_string(v);
  if (!ismoney) return digits;
  if (v >= 1000) digits.insert(digits.size() - 3, "`");
  return "\u20aa" + digits;
}

// Searches the first statistics panel, then the second, so a number may stand in either. An id
// found in neither is only logged.
void cameracode::SetStatsValue(float val, const std::string& id, bool ismoney) {
  SceneObject* stat = ui.AllowStats ? ui.AllowStats->FindInChildren(id) : nullptr;
  if (!stat && ui.AllowStats2) stat = ui.AllowStats2->FindInChildren(id);
  SceneObject* number = stat ? stat->FindInChildren("Number") : nullptr;
  if (!number) {
    devicelog::Log("SetStatsValue: the screen has no statistic " + id);
    return;
  }
  number->SetText(StatText(val, ismoney));
  Helper::FitText(number);
}

void cameracode::SetTopMenuLogout() {
  if (IsFleet()) {
    ShowFleetTopMenu();
  } else if (ui.topmenu_wash) {
    ShowWashTopMenu();
  }
  // Comes after the menu is opened: the logout line shows only while test mode is on.
  if (ui.line0) ui.line0->SetShown(cheatactive);
}

// Brings back the SMS button that SendSMSToAllCars hid and removes the last outcome, before the
// menu itself appears.
void cameracode::ShowFleetTopMenu() {
  Show(ui.topmenu_fleet ? ui.topmenu_fleet->FindInChildren("smsbutton") : nullptr);
  Hide(ui.topmenu_fleet ? ui.topmenu_fleet->FindInChildren("smsoutcome") : nullptr);
  Show(ui.topmenu_fleet);
  SetLineText(ui.topmenu_fleet, "line0", "LOGOUT");
  SetLineText(ui.topmenu_fleet, "line1", "SHOWMAP");
}

// Needs ui.topmenu_wash to be set, which SetTopMenuLogout checks first. The stored lines appear at
// once; the statistics follow when the task has its replies.
void cameracode::ShowWashTopMenu() {
  ui.topmenu_wash->SetShown(true);
  StartTask("FetchAndShowData", FetchAndShowData());
  SetLineText(ui.topmenu_wash, "line0", "LOGOUT");
  // Without this, each opening would add the same lines below the earlier ones.
  listrows::DestroyRows(*ui.topmenu_wash, "washline_tag");
  if (SceneObject* content = ui.topmenu_wash->FindPath("linescroll/Content")) FillWashLines(*content);
}

void cameracode::RemoveMenuLogout() {
  Hide(ui.topmenu_fleet);
  Hide(ui.topmenu_wash);
}

void cameracode::Line0() { SetPopup(99, localization::GetTextWithKey("LOGOUT"), localization::GetTextWithKey("SURELOGOUT")); }

void cameracode::Line1() {
  if (IsCarwash()) return;
  Hide(ui.topmenu_fleet);
  OpenMap();
}

void cameracode::GotoFleetWebsite() {
  if (convasswitcher::myself) convasswitcher::myself->ShowMyCars();
  Hide(ui.topmenu_fleet);
}

void cameracode::GotoServicesWebsite() {
  if (convasswitcher::myself) convasswitcher::myself->ShowWashes();
  Hide(ui.topmenu_fleet);
}

// Runs the login and then the company check, one after the other, and fills in the statistics once
// both have ended.
Task<> cameracode::FetchAndShowData() {
  // Set before the login task starts, so that the task finds it from its first step. The wait
  // below works only if extraloginrunning is already raised when the loop first tests it.
  extraloginnothingelse = true;
  devicelog::Log("ExtraLogin called here");
  StartTask("ExtraLogin", ExtraLogin());
  while (extraloginrunning) co_await NextFrame();
  StartTask("CompanyCheck", CompanyCheck());
  while (CompanyCheckRunning) co_await NextFrame();
  // The counts pass through float, which holds whole numbers exactly up to 16777216.
  SetStatsValue(static_cast<float>(stats.washes_today), "washes_today", false);
  SetStatsValue(static_cast<float>(stats.washes_yesterday), "washes_yesterday", false);
  SetStatsValue(static_cast<float>(stats.washes_thismonth), "washes_thismonth", false);
  SetStatsValue(static_cast<float>(stats.washes_lastmonth), "washes_lastmonth", false);
  if (AllowStats) {
    SetStatsValue(stats.income_today, "income_today", true);
    SetStatsValue(stats.income_yesterday, "income_yesterday", true);
    SetStatsValue(stats.income_thismonth, "income_thismonth", true);
    SetStatsValue(stats.income_lastmonth, "income_lastmonth", true);
  }
  // Governed by the same flag as the income figures, and done last, so a panel that was hidden
  // appears with its numbers in place.
  if (ui.AllowStats2) ui.AllowStats2->SetShown(AllowStats);
}

}  // namespace zw
