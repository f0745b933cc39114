// The application on a given platform: the component classes, the screen
// tree built from the screen description, and the frame step.
#pragma once

#include <string>
#include <vector>

#include "foundation/app_context.h"
#include "foundation/build_settings.h"
#include "platform/component_registry.h"
#include "platform/platform.h"
#include "platform/scene.h"

namespace zw {

class Application {
 public:
  // REQUIRES: `platform` and `settings` outlive the application.
  Application(Platform& platform, const BuildSettings& settings);

  // Builds the screen from the resource "screen" and wakes every component
  // (the controller's start-up runs here). Returns every problem of the
  // description; when there is one, nothing was started.
  [[nodiscard]] std::vector<std::string> Start();
  // Builds from a given description instead (tests).
  [[nodiscard]] std::vector<std::string> StartWith(const std::string& description);

  // One frame on the platform clock, read once.
  void Frame();
  void Pause(bool paused) { scene_.ApplicationPause(paused); }
  void Focus(bool focus) { scene_.ApplicationFocus(focus); }

  Scene& scene() { return scene_; }
  Platform& platform() { return platform_; }
  const BuildSettings& settings() const { return settings_; }

 private:
  Platform& platform_;
  const BuildSettings& settings_;
  ScopedAppContext context_;
  ComponentRegistry registry_;
  Scene scene_;
};

}  // namespace zw
