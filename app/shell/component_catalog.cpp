#include "shell/component_catalog.h"

namespace zw {

ComponentRegistry MakeAppRegistry() {
  ComponentRegistry registry;
  RegisterStoreAndLogComponents(registry);
  RegisterTextComponents(registry);
  RegisterShellComponents(registry);
  return registry;
}

}  // namespace zw
