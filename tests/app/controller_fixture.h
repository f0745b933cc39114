// The application started on the test platform with the shipped screen,
// and the moves a controller test makes: frames on the virtual clock, lookups
// by path, the shown-in-tree test.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "foundation/bufferme.h"
#include "platform/scene.h"
#include "shell/application.h"
#include "shell/cameracode.h"
#include "test_platform.h"

namespace zw::testing {

class ControllerTest : public ::testing::Test {
 protected:
  // Values to remember before the application starts, as an earlier run left them.
  void Remember(const char* key, const std::string& value) { bufferme::SetString(key, value); }

  void StartApp() {
    app = std::make_unique<Application>(tp.platform, tp.build);
    const auto problems = app->Start();
    ASSERT_TRUE(problems.empty()) << problems.front();
    controller = cameracode::myself;
    ASSERT_NE(controller, nullptr);
  }
  void Frame() {
    tp.clock.Advance(1.0 / 60);
    app->Frame();
  }
  // Frames of 1/60 s until `seconds` have passed.
  void RunFor(double seconds) {
    for (double t = 0; t < seconds - 1e-9; t += 1.0 / 60) Frame();
  }
  // Frames until the object at `path` is shown, at most `seconds`; whether it was.
  bool RunUntilShown(const char* path, double seconds) {
    for (double t = 0; t < seconds - 1e-9; t += 1.0 / 60) {
      if (Shown(path)) return true;
      Frame();
    }
    return Shown(path);
  }
  SceneObject* Find(const char* path) { return app->scene().FindPath(path); }
  bool Shown(const char* path) {
    SceneObject* o = Find(path);
    return o && o->ShownInTree();
  }

  TestPlatform tp;
  std::unique_ptr<Application> app;
  cameracode* controller = nullptr;
};

}  // namespace zw::testing
