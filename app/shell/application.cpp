/*
 * Joins the platform, the component registry and the scene: start-up hands a screen description to
 * the scene loader, and each frame step polls HTTP before running the scene. Absent resources or
 * an absent description end start-up with a one-line problem list, before anything is loaded.
 */
#include "shell/application.h"

#include "platform/clock.h"
#include "platform/http_transport.h"
#include "platform/resources.h"
#include "platform/scene_loader.h"
#include "shell/component_catalog.h"

namespace zw {

// The scene is built from registry_, so registry_ must stay declared before scene_.
Application::Application(Platform& platform, const BuildSettings& settings)
    : platform_(platform), settings_(settings), context_(platform, settings), registry_(MakeAppRegistry()),
      scene_(platform, registry_) {}

std::vector<std::string> Application::Start() {
  if (!platform_.resources) return {"no resources to read the screen description from"};
  auto text = platform_.resources->ReadText("screen");
  if (!text) return {"the screen description (resource \"screen\") is missing"};
  return StartWith(*text);
}

std::vector<std::string> Application::StartWith(const std::string& description) {
  return LoadScene(scene_, description);
}

void Application::Frame() {
  if (platform_.http) platform_.http->Poll();  // after the events, before the components and tasks
  scene_.Frame(platform_.clock->Seconds());
}

}  // namespace zw
