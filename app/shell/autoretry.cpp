#include "shell/autoretry.h"

#include "foundation/server_api.h"
#include "shell/cameracode.h"

namespace zw {

void autoretry::Enabled() { StartTask("AutoEnable", AutoEnable()); }

void autoretry::Disabled() { StopTask("AutoEnable"); }

// Every 5 seconds while the network screen is up: once the server answers,
// recover as the retry button does. The retry hides the screen (which stops
// this task) unless the server is under maintenance, in which case the next
// try follows 5 seconds later.
Task<> autoretry::AutoEnable() {
  for (;;) {
    co_await Seconds(5);
    const ServerReply reply = co_await cameracode::Get(endpoint::kMaint);
    if (reply.network_failed()) continue;
    cameracode* controller = cameracode::myself;
    if (controller && controller->bound) controller->RetryNetwork();
  }
}

}  // namespace zw
