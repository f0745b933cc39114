#include "shell/autoretry.h"

#include "shell/cameracode.h"
#include "shell/exchange.h"

namespace zw {

void autoretry::Enabled() { StartTask("AutoEnable", AutoEnable()); }

void autoretry::Disabled() { StopTask("AutoEnable"); }

Task<> autoretry::AutoEnable() {
  co_await Seconds(5);
  const ServerReply reply = co_await FetchUrl(cameracode::EndpointUrl(endpoint::kMaint));
  if (reply.network_failed()) {
    StartTask("AutoEnable", AutoEnable());
    co_return;
  }
  cameracode* controller = cameracode::myself;
  if (controller && controller->bound && controller->ui.giftplatenumber_validation->text().empty()) {
    controller->RetryNetwork();
  }
}

}  // namespace zw
