// Camera capture of the platform: the device list, one capture per requested
// size and device, play / stop, the newest frame as 8-bit RGBA pixels, and
// the permission to use the camera. Everything is called from the main
// thread; nothing blocks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zw {

struct CameraDevice {
  std::string name;
  bool front_facing = false;  // faces the user
};

// A view of one frame: `width` * `height` pixels of 4 bytes (r, g, b, a), row
// after row, pixel (x, y) at byte (y * width + x) * 4. `rgba` is null and the
// size 0 x 0 while the capture has no frame.
struct CameraFrame {
  int width = 0;
  int height = 0;
  const std::uint8_t* rgba = nullptr;
  std::uint64_t number = 0;  // grows by one with every new frame; 0 before the first
  bool empty() const { return rgba == nullptr || width <= 0 || height <= 0; }
  std::size_t PixelCount() const { return empty() ? 0 : static_cast<std::size_t>(width) * height; }
};

// One capture of one device. A new capture does not play until Play.
class CameraCapture {
 public:
  virtual ~CameraCapture() = default;
  // Asks the device to deliver frames. A device that cannot start stays not
  // playing; asking again later may succeed.
  virtual void Play() = 0;
  // Stops delivering; the last frame stays readable.
  virtual void Stop() = 0;
  virtual bool IsPlaying() const = 0;
  // The newest frame. Reading it moves the capture on to the newest frame the
  // device has delivered (never waits for one). The view stays valid until
  // the next CurrentFrame, Play or Stop call or the capture's destruction.
  virtual CameraFrame CurrentFrame() = 0;
  // The turn, in degrees clockwise (0, 90, 180 or 270), by which the frames
  // show the scene: a frame turned back this many degrees anticlockwise is
  // upright. A phone's sensor lies a quarter turn from the portrait screen.
  virtual int RotationDegrees() const { return 0; }
  // The device this capture reads, as listed.
  virtual const std::string& DeviceName() const = 0;
};

enum class CameraPermission { NotAsked, Asking, Granted, Denied };

class Camera {
 public:
  virtual ~Camera() = default;
  // The devices present now, in the platform's order.
  virtual std::vector<CameraDevice> Devices() = 0;
  // A capture of the named device (the first listed one when `device_name` is
  // empty) at about `width` x `height` pixels: the device delivers the size
  // it can that comes closest. Returns nullptr when there is no such device.
  virtual std::unique_ptr<CameraCapture> CreateCapture(int width, int height, const std::string& device_name) = 0;
  // Asks the user for the permission to use the camera; the answer arrives
  // later (PermissionStatus moves from Asking to Granted or Denied).
  virtual void RequestPermission() = 0;
  virtual CameraPermission PermissionStatus() const = 0;
};

}  // namespace zw
