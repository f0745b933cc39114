#include "foundation/connection.h"
#include "shell/component_catalog.h"

namespace zw {

void RegisterNetworkComponents(ComponentRegistry& registry) {
  registry.Register<connection>();
  connection::ResetForNewRun();
}

}  // namespace zw
