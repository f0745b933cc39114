/*
 * Stands in for a real camera in tests: the test sets the devices, picture and outcomes on the
 * camera, and the captures read them and count the calls made. Each capture keeps a reference to
 * its FakeCamera, which must outlive it.
 */
#include "platform/testing/fake_camera.h"

namespace zw {
namespace {

class FakeCapture : public CameraCapture {
 public:
  FakeCapture(FakeCamera& camera, std::string device) : camera_(camera), device_(std::move(device)) {
    ++camera_.captures_alive;
  }
  ~FakeCapture() override { --camera_.captures_alive; }

  void Play() override {
    ++camera_.plays;
    if (camera_.play_succeeds) playing_ = true;
  }
  void Stop() override {
    ++camera_.stops;
    playing_ = false;
  }
  bool IsPlaying() const override { return playing_; }
  CameraFrame CurrentFrame() override {
    if (playing_) {
      // A playing capture takes the camera's current frame.
      const std::size_t bytes = static_cast<std::size_t>(camera_.frame_width) * camera_.frame_height * 4;
      // A buffer that does not match the width and height is not taken; a 4 by 2 picture needs 32
      // bytes. On a mismatch, or after Stop, the last copy taken stays in use with its old number.
      if (camera_.frame.size() == bytes) {
        held_ = camera_.frame;
        width_ = camera_.frame_width;
        height_ = camera_.frame_height;
        number_ = camera_.frames_changed + 1;
      }
    }
    if (held_.empty()) return {};
    return CameraFrame{width_, height_, held_.data(), number_};
  }
  int RotationDegrees() const override { return camera_.rotation_degrees; }
  const std::string& DeviceName() const override { return device_; }

 private:
  FakeCamera& camera_;
  std::string device_;
  bool playing_ = false;
  std::vector<std::uint8_t> held_;
  int width_ = 0, height_ = 0;
  std::uint64_t number_ = 0;
};

}  // namespace

std::unique_ptr<CameraCapture> FakeCamera::CreateCapture(int width, int height, const std::string& device_name) {
  // Recorded before the checks, so requests that fail are listed too; the size is not used beyond
  // this.
  requests.push_back({width, height, device_name});
  if (devices.empty()) return nullptr;
  std::string name = device_name.empty() ? devices.front().name : device_name;
  bool listed = false;
  for (const CameraDevice& d : devices) listed = listed || d.name == name;
  if (!listed) return nullptr;
  ++captures_created;
  return std::make_unique<FakeCapture>(*this, std::move(name));
}

void FakeCamera::RequestPermission() {
  ++permission_requests;
  // An answer of NotAsked leaves the request pending as Asking; other answers take effect at once.
  permission = answer == CameraPermission::NotAsked ? CameraPermission::Asking : answer;
}

void FakeCamera::SetFrame(int width, int height, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  frame_width = width;
  frame_height = height;
  frame.assign(static_cast<std::size_t>(width) * height * 4, 0);
  for (std::size_t i = 0; i < frame.size(); i += 4) {
    frame[i] = r;
    frame[i + 1] = g;
    frame[i + 2] = b;
    frame[i + 3] = 255;
  }
  ++frames_changed;
}

}  // namespace zw
