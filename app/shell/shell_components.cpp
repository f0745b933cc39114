/*
 * Registers three component types with the registry, then resets cameracode's class defaults after
 * the last registration.
 */
#include "shell/autoretry.h"
#include "shell/battery.h"
#include "shell/cameracode.h"
#include "shell/component_catalog.h"

namespace zw {

void RegisterShellComponents(ComponentRegistry& registry) {
  registry.Register<cameracode>();
  registry.Register<autoretry>();
  registry.Register<battery>();
  cameracode::ResetClassDefaults();
}

}  // namespace zw
