// Switches between the main canvas and the front canvas that carries the car
// stock and wash history lists, and opens one of the two lists. While the
// front canvas is up the camera capture is stopped.
#pragma once

#include "platform/component_registry.h"

namespace zw {

class SceneObject;

class convasswitcher : public Component {
  ZW_COMPONENT("convasswitcher")

 public:
  SceneObject* canvas = nullptr;       // the main canvas (set in the scene)
  SceneObject* canvasfront = nullptr;  // the front canvas (set in the scene)
  static convasswitcher* myself;

  void Created() override;
  void Destroyed() override;
  static const FieldTable& StaticFields();
  const FieldTable* Fields() const override { return &StaticFields(); }
  static const HandlerTable& StaticHandlers();
  const HandlerTable* Handlers() const override { return &StaticHandlers(); }

  // Opens the car stock list and asks it to load.
  void ShowMyCars();
  // Opens the wash history list and asks it to load.
  void ShowWashes();
  // Back to the main canvas; the camera capture plays again.
  void QuitFrontCanvas();

 private:
  void FrontCanvasUp();
};

}  // namespace zw
