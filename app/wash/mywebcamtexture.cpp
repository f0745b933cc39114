/*
 * Shows a camera on its object's picture surface through a capture of its own. Created() tries for
 * a first capture, and a task waits until one exists before WebCamStart() replaces it and starts
 * playing. From then on Update() copies new frames into picture_.
 */
#include "wash/mywebcamtexture.h"

#include "platform/platform.h"
#include "platform/scene.h"
#include "wash/camera_picture.h"

namespace zw {

void mywebcamtexture::Created() {
  WebCamInitialize();
  StartTask("StartWhenReady", StartWhenReady());
}

void mywebcamtexture::Destroyed() {
  // The object holds a bare pointer to picture_, so it is withdrawn here; a picture set by other
  // code stays.
  if (object().picture == &picture_) object().picture = nullptr;
  webcamTexture.reset();
}

void mywebcamtexture::CreateCapture() {
  Camera* camera = platform().camera;
  devices = camera ? camera->Devices() : std::vector<CameraDevice>{};
  if (!ChooseCameraDevice(devices, selected)) return;
  webcamTexture = CreateScreenCapture(scene(), selected);
}

void mywebcamtexture::WebCamInitialize() {
  if (!webcamTexture) CreateCapture();
}

Task<> mywebcamtexture::StartWhenReady() {
  while (!webcamTexture) co_await NextFrame();
  WebCamStart();
}

void mywebcamtexture::WebCamStart() {
  if (object().picture == &picture_) object().picture = nullptr;
  webcamTexture.reset();
  picture_frame_ = 0;
  CreateCapture();
  if (!webcamTexture) return;
  object().picture = &picture_;
  webcamTexture->Play();
}

void mywebcamtexture::Update() {
  if (!webcamTexture || !webcamTexture->IsPlaying() || object().picture != &picture_) return;
  const CameraFrame frame = webcamTexture->CurrentFrame();
  if (frame.empty() || frame.number == picture_frame_) return;
  const ScreenRect rect = object().ResolvedRect();
  if (CopyUprightPicture(frame, webcamTexture->RotationDegrees(), rect.h > 0 ? rect.w / rect.h : 0, picture_)) {
    // Remembered only after a successful copy, so a failed frame is tried again on the next
    // update.
    picture_frame_ = frame.number;
  }
}

}  // namespace zw
