// The application started once on the test platform (virtual clock, scripted
// HTTP, settings and data folder in memory, the shipped screen) for the fuzz
// targets of the reply readers. A target logs in once, then for each input
// answers one endpoint with the input as the reply body, runs the real flow
// that reads it, and brings the screens back to the working screen for the
// next input. Nothing is rebuilt per input: the screen, the controller and
// the broker live for the whole run, and only what a flow leaves behind
// (popups, masks, running flows, the requests recorded) is put back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "memory_files.h"
#include "unsaved_settings.h"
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
  // One long frame after `seconds` (as a device busy elsewhere has): a flow
  // that waits that long goes on without the frames in between.
  void Pass(double seconds);
  // Frames until every request sent has been answered and read by the flow
  // that sent it, and two frames more have asked nothing new (a flow that
  // waits a frame for another one's outcome goes on in them); at most
  // `seconds`. Requests that follow one another are all answered.
  void RunUntilAnswered(double seconds = 5);
  // Back to the working screen of the logged-in station: popups, error
  // banners and the information screen closed, running flows stopped.
  void BackToWorkingScreen();

  // The object at `path`, looked up once and kept: the objects of the
  // shipped screen live as long as the application.
  SceneObject* Find(const char* path);
  bool Click(const char* path);
  // Types `text` into the field at `path`, unless it holds it already.
  void Type(const char* path, const std::string& text);
  cameracode& controller() { return *controller_; }
  Scene& scene() { return app_->scene(); }
  testing::TestPlatform& platform() { return tp_; }

 private:
  testing::TestPlatform tp_;
  MemoryFiles files_;
  UnsavedSettings settings_;
  std::unique_ptr<Application> app_;
  cameracode* controller_ = nullptr;
  std::vector<SceneObject*> overlays_;  // hidden again after each input
  std::vector<std::pair<std::string, SceneObject*>> found_;
  std::vector<std::string> endpoints_;
  std::string body_;
  long frames_ = 0;     // frames of the current input
  bool check_ = false;  // ZW_FUZZ_CHECK set: each input's requests are said on stderr

  void Step(double seconds = 1.0 / 60);
  bool Quiet();
};

// The input as text.
inline std::string_view AsText(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

}  // namespace zw::fuzz
