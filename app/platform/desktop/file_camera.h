// A camera that plays the images of a folder (PNG, JPEG or BMP, in name
// order) in a loop, each for a fixed time on the platform clock, as the one
// device "file:FOLDER". The images are upright pictures; the capture
// delivers them turned as the build setting `camera_rotation` says, as a
// phone's sensor would. A broken image is skipped (and reported once).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/camera.h"

namespace zw {

class Clock;

class FileCamera : public Camera {
 public:
  // REQUIRES: `clock` outlives the camera and its captures.
  FileCamera(std::string folder, int rotation_degrees, const Clock& clock, double seconds_per_image = 2.0);

  static std::string DeviceNameFor(const std::string& folder) { return "file:" + folder; }

  // The folder's device while the folder exists, else none.
  std::vector<CameraDevice> Devices() override;
  // A capture of the folder's images, listed now; nullptr for another device
  // name or a folder that is gone.
  std::unique_ptr<CameraCapture> CreateCapture(int width, int height, const std::string& device_name) override;
  // The desktop has no permission to ask for.
  void RequestPermission() override {}
  CameraPermission PermissionStatus() const override { return CameraPermission::Granted; }

 private:
  std::string folder_;
  int rotation_;
  const Clock& clock_;
  double seconds_per_image_;
};

// The image files of `folder` that a file camera plays, full paths in name order.
std::vector<std::string> CameraImagesIn(const std::string& folder);

}  // namespace zw
