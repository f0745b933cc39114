// The application started once on the test platform (virtual clock, scripted
// HTTP, in-memory settings, the shipped screen) for the fuzz targets of the
// reply readers. A target logs in once, then for each input answers one
// endpoint with the input as the reply body, runs the real flow that reads
// it, and brings the screens back to the working screen for the next input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scene.h"
#include "shell/application.h"
#include "shell/cameracode.h"
#include "test_platform.h"

namespace zw::fuzz {

class FlowHarness {
 public:
  // Starts the application; with a company type ("type1" car wash, "type0"
  // fleet) it logs in as that company, without one it stays on the login
  // screen. Every endpoint a target does not answer gets an accepting reply.
  // With `camera`, the fake camera has a device that plays a small frame.
  explicit FlowHarness(const char* company_type, bool camera = false);

  // Every request whose URL contains one of `endpoints` gets `body` with
  // HTTP 200 until the next call.
  void Answer(std::vector<std::string> endpoints, std::string_view body);
  void Answer(std::string endpoint, std::string_view body) { Answer(std::vector{std::move(endpoint)}, body); }
  // Whether the login screen is shown.
  bool OnLoginScreen();
  // Lets the virtual clock run `seconds` in frames of 1/60 s.
  void RunFor(double seconds);
  // Frames until every request sent has had its outcome (at most `seconds`).
  void RunUntilAnswered(double seconds = 5);
  // Back to the working screen of the logged-in station: popups, error
  // banners and the information screen closed, running flows stopped.
  void BackToWorkingScreen();

  SceneObject* Find(const char* path) { return app_->scene().FindPath(path); }
  bool Click(const char* path);
  void Type(const char* path, const std::string& text);
  cameracode& controller() { return *controller_; }
  Scene& scene() { return app_->scene(); }
  testing::TestPlatform& platform() { return tp_; }

 private:
  testing::TestPlatform tp_;
  std::unique_ptr<Application> app_;
  cameracode* controller_ = nullptr;
  std::vector<std::string> endpoints_;
  std::string body_;
  long inputs_ = 0;
  bool check_ = false;  // ZW_FUZZ_CHECK set: each input's requests are said on stderr

  void ForgetDeviceLog();
};

// The input as text.
inline std::string_view AsText(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

}  // namespace zw::fuzz
