// A camera whose devices, frames and permission answers the test sets. Every
// capture it makes shows the camera's current `frame` (a black frame is one
// whose pixels are all 0 but alpha).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/camera.h"

namespace zw {

class FakeCamera : public Camera {
 public:
  std::vector<CameraDevice> Devices() override { return devices; }
  std::unique_ptr<CameraCapture> CreateCapture(int width, int height, const std::string& device_name) override;
  void RequestPermission() override;
  CameraPermission PermissionStatus() const override { return permission; }

  // Fills `frame` with one colour.
  void SetFrame(int width, int height, std::uint8_t r, std::uint8_t g, std::uint8_t b);
  void SetBlackFrame(int width, int height) { SetFrame(width, height, 0, 0, 0); }

  std::vector<CameraDevice> devices;
  // What every capture delivers while playing (and keeps after Stop).
  int frame_width = 0, frame_height = 0;
  std::vector<std::uint8_t> frame;  // frame_width * frame_height * 4 bytes
  // Whether a capture's Play succeeds; failing plays leave it stopped.
  bool play_succeeds = true;
  int rotation_degrees = 0;
  // The answer RequestPermission gives (NotAsked: no answer yet, stays Asking).
  CameraPermission answer = CameraPermission::Granted;
  CameraPermission permission = CameraPermission::NotAsked;

  // What was asked.
  int permission_requests = 0;
  int captures_created = 0;
  int captures_alive = 0;  // shared with the captures
  struct Request {
    int width, height;
    std::string device_name;
  };
  std::vector<Request> requests;
  int plays = 0, stops = 0;
  std::uint64_t frames_changed = 0;  // bumped by SetFrame; captures report it as the frame number
};

}  // namespace zw
