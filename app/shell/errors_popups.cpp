// The three ways the controller tells the user about a failure: the
// transient error banner, the network error screen that waits for a retry,
// (with, for a request whose outcome is unknown, its retry-or-skip wait)
// and the two-button confirmation popup whose OK runs the chosen action.
#include "foundation/bufferme.h"
#include "foundation/devicelog.h"
#include "foundation/localization.h"
#include "shell/cameracode.h"
#include "shell/persistent_keys.h"

namespace zw {

// The banner appears after 1 second, pictureunderpressure is released at 2, and the banner goes at
// 6, so it is visible for 5 seconds. The texts are taken by value because the coroutine outlives
// the call that started it and references could dangle.
Task<> cameracode::DisplayError(std::string err, std::string extra) {
  devicelog::Log("DisplayError:" + err + extra);
  co_await Seconds(1);
  ui.errormessage->SetText(err);
  ui.errormessagebg->SetShown(true);
  co_await Seconds(1);
  pictureunderpressure = false;
  co_await Seconds(4);
  ui.errormessage->SetText("");
  ui.errormessagebg->SetShown(false);
}

void cameracode::ShowError(const std::string& err, const ErrorTag& tag) {
  StartTask("DisplayError", DisplayError(err, std::string(tag.tag)));
}

void cameracode::ShowTagged(const ErrorTag& tag, std::string_view key) {
  ShowError(localization::GetTextWithKey(key), tag);
}

void cameracode::ShowTagged(const ErrorTag& tag) { ShowTagged(tag, tag.message_key); }

void cameracode::HideError() {
  // Stopped before clearing, so that a DisplayError still in its first second cannot bring the
  // banner up afterwards.
  StopTask("DisplayError");
  ui.errormessage->SetText("");
  ui.errormessagebg->SetShown(false);
}

// Yields an empty text whatever it is given.
std::string cameracode::CDisp(const std::string& err) { return ""; }

void cameracode::OnFailConnect() {
  ui.errorscreennetworktext->SetText(localization::GetTextWithKey("FAIL_CONNECT"));
  ui.errorscreennetwork->SetShown(true);
}

namespace {
// The skip button of the network screen, shown only while a request waits.
constexpr const char* kNetworkSkip = "skipnetwork";
}  // namespace

namespace {
// Ends the wait's state when the wait ends, also when its task is stopped
// at the wait (a later retry then logs in again, as without a waiting request).
struct RetryWait {
  cameracode& c;
  SceneObject* skip;
  RetryWait(cameracode& c, SceneObject* skip) : c(c), skip(skip) {
    c.awaitsnetworkretry = true;
    c.networkresend = false;
    c._SkipDisplayScreen = false;
    if (skip) skip->SetShown(true);
  }
  ~RetryWait() {
    c.awaitsnetworkretry = false;
    c.networkresend = false;
    c._SkipDisplayScreen = false;
    if (skip) skip->SetShown(false);
  }
  RetryWait(const RetryWait&) = delete;
  RetryWait& operator=(const RetryWait&) = delete;
};
}  // namespace

Task<bool> cameracode::AwaitRetryOrSkip() {
  RetryWait wait(*this, ui.errorscreennetwork->FindInChildren(kNetworkSkip));
  while (!networkresend && !_SkipDisplayScreen) co_await NextFrame();
  co_return networkresend;
}

// The type stored here is what PopupOK and PopupCancel later act on, so it must be set together
// with the texts.
void cameracode::SetPopup(int type, const std::string& title, const std::string& text) {
  popuptype = type;
  ui.popuptitle->SetText(title);
  ui.popuptext->SetText(text);
  ui.popup->SetShown(true);
}

void cameracode::PopupOK() {
  switch (popuptype) {
    case 1:
      StartTask("_TryDelete", _TryDelete());
      break;
    case 99:
      devicelog::Log("Popup Ok Login deleted:" + bufferme::GetString(keys::kLogin));
      ForgetRememberedLogin();
      devicelog::Log("LogOut Requested from Popup");
      LogOut();
      break;
    case 2:
      StartTask("_ClickDeleteGift", _ClickDeleteGift());
      break;
    case kPopupSMSToAllCars:
      StartTask("_SendSMSToAllCars", _SendSMSToAllCars());
      break;
    default:
      break;
  }
  ui.popup->SetShown(false);
}

void cameracode::PopupCancel() {
  // Only the SMS popup has something to undo on cancel.
  if (popuptype == kPopupSMSToAllCars) CancelSMSToAllCars();
  ui.popup->SetShown(false);
}

}  // namespace zw
