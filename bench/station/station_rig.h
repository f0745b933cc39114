// What the road benchmark runs: the reference server on a fresh database
// (a station account with the server's own password cost, a fleet of
// vehicles that each have washes left), and the headless application on the
// real clock with libcurl, the frame pacer of the desktop loop and a file
// camera of demo frames, logged in as the station.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "foundation/build_settings.h"
#include "platform/clock.h"
#include "platform/desktop/curl_transport.h"
#include "platform/desktop/desktop_clock.h"
#include "platform/desktop/frame_pacer.h"
#include "platform/desktop/turbojpeg_codec.h"
#include "platform/directory_resources.h"
#include "platform/disk_files.h"
#include "platform/platform.h"
#include "platform/testing/fixed_measurer.h"

namespace zserver {
class WashServer;
}

namespace zw {
class Application;
class Camera;
class DesktopDevice;
class SqliteSettings;
}  // namespace zw

namespace station {

// The camera's own clock: the file camera shows image `index` while it
// reads `index` seconds, so each photo wash photographs another plate; or,
// following the real clock, it plays its images as the station's camera does.
class StepClock : public zw::Clock {
 public:
  explicit StepClock(const zw::Clock& real) : real_(real) {}
  double Seconds() const override { return follow_real_ ? real_.Seconds() : index_ + 0.5; }
  zw::DateTime LocalNow() const override { return real_.LocalNow(); }
  zw::DateTime UtcNow() const override { return real_.UtcNow(); }
  void Show(int index) { index_ = index; }
  void FollowRealClock() { follow_real_ = true; }

 private:
  const zw::Clock& real_;
  int index_ = 0;
  bool follow_real_ = false;
};

class Rig {
 public:
  enum class Camera { Stepped, Playing };
  // Starts both; `vehicles` typed plates and camera frames of `photos`
  // further plates, the camera stepped by ShowCameraFrame or playing a new
  // image every 2 seconds. Check error() before use.
  Rig(int vehicles, int photos, Camera camera = Camera::Stepped);
  ~Rig();

  const std::string& error() const { return error_; }
  // The plate of typed vehicle i, and of camera frame i.
  std::string TypedPlate(int i) const;
  int PhotoFrames() const { return static_cast<int>(photo_plates_.size()); }

  // One real-clock frame of the application, paced as the desktop loop does:
  // the pacer's wait, then the application's frame.
  void Frame();
  void WaitForFrame();
  void RunFrame();
  // Runs a script of user actions (the headless script language); false
  // with the failure in error() when an expectation fails.
  bool Script(const std::string& text);
  // From the click: runs frames until the recording's answer is on screen,
  // false (with the reason) when it is refused or does not come in 30 s.
  bool ClickAndWaitForRecordedWash(const std::string& button);
  // Back to the plate entry: skips the display and waits for the station to be idle.
  bool BackToStation();
  void ShowCameraFrame(int i) { camera_clock_.Show(i); }
  // The washes the server holds for the fleet; -1 when it cannot tell.
  long long RecordedWashes();
  // Starts a request through the broker to a listener that takes the
  // connection and never answers, so that it stays in flight (for minutes,
  // over its attempts). False when no listener can be opened.
  bool StartRequestInFlight();
  zw::CurlTransport& http() { return http_; }

 private:
  bool StartServer(int vehicles);
  bool MakeCameraFrames(int photos, int first_plate);
  double camera_seconds_per_image_ = 1.0;
  bool StartApp();

  std::filesystem::path dir_;
  std::string error_;
  std::unique_ptr<zserver::WashServer> server_;
  int port_ = 0;
  long long fleet_id_ = 0;
  int silent_listener_ = -1;
  std::vector<std::string> photo_plates_;

  zw::DesktopClock clock_;
  StepClock camera_clock_{clock_};
  zw::CurlTransport http_;
  zw::TurboJpegCodec codec_;
  zw::FixedMeasurer measurer_;
  std::unique_ptr<zw::DiskFiles> files_;
  std::unique_ptr<zw::SqliteSettings> settings_;
  std::unique_ptr<zw::DirectoryResources> resources_;
  std::unique_ptr<zw::DesktopDevice> device_;
  std::unique_ptr<zw::Camera> camera_;
  zw::BuildSettings build_;
  zw::Platform platform_;
  std::unique_ptr<zw::FramePacer> pacer_;
  std::unique_ptr<zw::Application> app_;
};

}  // namespace station
