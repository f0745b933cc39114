// The battery indicator: while the device charges it shows the level; on
// battery it stays out of sight until the level drops below a quarter, then
// it shows the level beside a blinking battery icon.
#pragma once

#include <string>

#include "platform/component_registry.h"
#include "platform/scene_object.h"
#include "platform/task.h"

namespace zw {

class battery : public Component {
  ZW_COMPONENT("battery")

 public:
  void Created() override;
  // Once a second, for the life of the component: reads the battery and picks the display.
  Task<> BatteryCheck();
  // While the low-battery display is shown: the icon 1 s on, 0.5 s off.
  Task<> Blinkme();

  // The level as shown: the level x 100 without its fraction, and "%"; a
  // whole percent reported as a fraction shows as that percent.
  static std::string LevelText(float level);

  SceneObject* batterydisplay = nullptr;
  SceneObject* batterycharging = nullptr;
  SceneObject* blinky = nullptr;
  SceneObject* tm = nullptr;
  SceneObject* tm2 = nullptr;
  bool charging = false;

 private:
  void Check();
};

}  // namespace zw
