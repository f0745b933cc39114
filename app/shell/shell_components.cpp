#include "shell/autoretry.h"
#include "shell/cameracode.h"
#include "shell/component_catalog.h"

namespace zw {

void RegisterShellComponents(ComponentRegistry& registry) {
  registry.Register<cameracode>();
  registry.Register<autoretry>();
  cameracode::ResetClassDefaults();
}

}  // namespace zw
