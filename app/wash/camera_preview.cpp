// The camera picture: the permission, the one capture of the controller and
// how it is brought to playing on "Preview3", and the watch that restarts the
// camera when the picture stays black after a resume.
#include <algorithm>

#include "platform/camera.h"
#include "platform/clock.h"
#include "platform/platform.h"
#include "platform/scene.h"
#include "shell/cameracode.h"
#include "wash/camera_picture.h"

namespace zw {
namespace {

constexpr double kBlackBrightness = 5.0;
constexpr double kBlackRestartSeconds = 1.5;
constexpr int kAliveFrames = 20;

}  // namespace

Task<> cameracode::VerifyValidation() {
  Camera* camera = platform().camera;
  if (!camera) co_return;
  for (;;) {
    camera->RequestPermission();
    while (camera->PermissionStatus() == CameraPermission::Asking) co_await NextFrame();
    if (camera->PermissionStatus() == CameraPermission::Granted) break;
    co_await Seconds(0.2);
  }
  camera_permission_granted = true;
}

void cameracode::SetWebCam(std::unique_ptr<CameraCapture> capture) {
  if (ui.Preview3 && ui.Preview3->picture == &webcampicture) ui.Preview3->picture = nullptr;
  webcampicture_frame = 0;
  webcamTexture = std::move(capture);
}

void cameracode::WebCamStart(bool dont) {
  if (dont && webcamTexture) return;
  SetWebCam(nullptr);
  if (!dont) {
    // One task brings the new capture up; an earlier one would only repeat it.
    StopTask("MakeSureWebCamStarted");
    StartTask("MakeSureWebCamStarted", MakeSureWebCamStarted());
  }
  Camera* camera = platform().camera;
  devices = camera ? camera->Devices() : std::vector<CameraDevice>{};
  if (!ChooseCameraDevice(devices, selected)) return;
  SetWebCam(CreateScreenCapture(scene(), selected));
}

Task<> cameracode::MakeSureWebCamStarted() {
  // The capture may be replaced while this waits; each look takes the current one.
  for (;;) {
    while (!webcamTexture) {
      if (!ui.nocameramessage->shown()) ui.nocameramessage->SetShown(true);
      co_await NextFrame();
    }
    Hide(ui.nocameramessage);
    while (webcamTexture && !webcamTexture->IsPlaying()) {
      co_await NextFrame();
      if (webcamTexture) webcamTexture->Play();
    }
    if (webcamTexture) break;
  }
  while (!ui.Preview3 || ui.Preview3->kind() != ObjectKind::Picture) co_await NextFrame();
  ui.Preview3->picture = &webcampicture;
  RefreshWebCamPicture();
}

void cameracode::RefreshWebCamPicture() {
  if (!webcamTexture || !ui.Preview3 || ui.Preview3->picture != &webcampicture || !webcamTexture->IsPlaying()) return;
  const CameraFrame frame = webcamTexture->CurrentFrame();
  if (frame.empty() || frame.number == webcampicture_frame) return;
  const ScreenRect rect = ui.Preview3->ResolvedRect();
  if (CopyUprightPicture(frame, webcamTexture->RotationDegrees(), rect.h > 0 ? rect.w / rect.h : 0, webcampicture)) {
    webcampicture_frame = frame.number;
  }
}

Task<> cameracode::WaitToCheckBlack() {
  co_await Seconds(2);
  backtoalivecheck = kAliveFrames;
}

void cameracode::BlackCheck() {
  RefreshWebCamPicture();
  if (ui.refreshcam && ui.refreshcam->shown() && webcamTexture && webcamTexture->IsPlaying()) Hide(ui.refreshcam);
  if (backtoalivecheck == 0 || !webcamTexture) return;
  const CameraFrame frame = webcamTexture->CurrentFrame();
  const DateTime now = platform().clock->LocalNow();
  // A frame without pixels has no brightness and counts as alive.
  if (!frame.empty() && FrameBrightness(frame) < kBlackBrightness) {
    if (now.SecondsSince(lasttime) > kBlackRestartSeconds) {
      Show(ui.refreshcam);
      webcamTexture->Stop();
      WebCamStart(false);
      backtoalivecheck = 0;
    }
    return;
  }
  backtoalivecheck = std::max(0, backtoalivecheck - 1);
  lasttime = now;
}

}  // namespace zw
