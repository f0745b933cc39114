// The message shown while no camera is there. While shown it looks for a
// device every 3.5 seconds and, once one is listed, gives the controller a
// capture of it and hides itself. Its button opens the application's system
// settings page, where the user grants the camera permission.
#pragma once

#include "platform/component_registry.h"

namespace zw {

class nocameramessage : public Component {
  ZW_COMPONENT("nocameramessage")

 public:
  void Update() override;
  void Gotoparameters();
  static const HandlerTable& StaticHandlers();
  const HandlerTable* Handlers() const override { return &StaticHandlers(); }

  float lastcall = 0;  // seconds left until the next device poll
};

}  // namespace zw
