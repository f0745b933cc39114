/*
 * Counts down between camera polls and hands a found device to the controller reached through
 * cameracode::myself, while the settings button arrives by name through the handler table.
 */
#include "wash/nocameramessage.h"

#include <iostream>
#include <string>

#include "platform/app_settings_page.h"
#include "platform/platform.h"
#include "platform/scene.h"
#include "shell/cameracode.h"
#include "wash/camera_picture.h"

namespace zw {

const HandlerTable& nocameramessage::StaticHandlers() {
  static const HandlerTable table = HandlerTable().Add("Gotoparameters", &nocameramessage::Gotoparameters);
  return table;
}

void nocameramessage::Update() {
  lastcall -= static_cast<float>(time().delta);
  if (lastcall >= 0) return;
  // Rearmed before the checks, so a failed attempt also waits the full interval. Because lastcall
  // starts at 0, the first update with a positive delta polls at once.
  lastcall = 3.5f;
  Camera* camera = platform().camera;
  cameracode* controller = cameracode::myself;
  if (!camera || !controller) return;
  CameraDevice chosen;
  if (!ChooseCameraDevice(camera->Devices(), chosen)) return;
  controller->selected = chosen;
  controller->SetWebCam(CreateScreenCapture(scene(), chosen));
  object().SetShown(false);
}

void nocameramessage::Gotoparameters() {
  AppSettingsPage* page = platform().app_settings_page;
  std::string error = "this platform has no settings page for the application";
  if (page && page->Open(error)) return;
  std::clog << "Gotoparameters: " << error << "\n";
}

}  // namespace zw
