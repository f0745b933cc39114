// Automatic recovery from the network error screen: while its object is
// shown it tries the server every 5 seconds and, each time the server
// answers, retries as the screen's retry button does.
#pragma once

#include "platform/component_registry.h"
#include "platform/task.h"

namespace zw {

class autoretry : public Component {
  ZW_COMPONENT("autoretry")

 public:
  void Enabled() override;
  void Disabled() override;
  Task<> AutoEnable();
};

}  // namespace zw
