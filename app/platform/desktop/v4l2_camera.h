// The camera devices of a Linux desktop through V4L2: every /dev/video node
// that captures video by streaming in YUYV or Motion-JPEG. A capture maps a
// few buffers and, when its frame is read, takes the newest filled buffer
// without waiting, converts it to RGBA and turns it as the build setting
// `camera_rotation` says (a phone's sensor lies a quarter turn from the
// portrait screen; the photo path turns it back). Everything runs on the
// calling thread.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/camera.h"
#include "platform/image_codec.h"

namespace zw {

class V4l2Camera : public Camera {
 public:
  // REQUIRES: `codec` outlives the camera and its captures.
  V4l2Camera(ImageCodec& codec, int rotation_degrees, std::string device_folder = "/dev");

  // Named "CARD (/dev/videoN)"; V4L2 does not say which way a camera
  // faces, so none is listed as front-facing.
  std::vector<CameraDevice> Devices() override;
  // `device_name` as listed, or a device path. The size asked for is given to
  // the driver with the longer side across (sensors are landscape); the
  // driver picks the closest it has. nullptr, with the reason written to the
  // console, when the device cannot be opened or set up.
  std::unique_ptr<CameraCapture> CreateCapture(int width, int height, const std::string& device_name) override;
  // The desktop has no permission to ask for.
  void RequestPermission() override {}
  CameraPermission PermissionStatus() const override { return CameraPermission::Granted; }

 private:
  ImageCodec& codec_;
  int rotation_;
  std::string device_folder_;
};

}  // namespace zw
