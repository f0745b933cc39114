/*
 * Fills one registry layer by layer, the foundation's classes before the shell, wash, fleet and
 * personal ones, and returns it by value.
 */
#include "shell/component_catalog.h"

namespace zw {

ComponentRegistry MakeAppRegistry() {
  ComponentRegistry registry;
  RegisterStoreAndLogComponents(registry);
  RegisterTextComponents(registry);
  RegisterNetworkComponents(registry);
  RegisterShellComponents(registry);
  RegisterWashComponents(registry);
  RegisterFleetComponents(registry);
  RegisterPersonalComponents(registry);
  return registry;
}

}  // namespace zw
