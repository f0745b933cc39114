/*
 * Makes the connection component available to scenes and clears its class-wide state.
 */
#include "foundation/connection.h"
#include "foundation/foundation_components.h"

namespace zw {

void RegisterNetworkComponents(ComponentRegistry& registry) {
  registry.Register<connection>();
  connection::ResetForNewRun();
}

}  // namespace zw
