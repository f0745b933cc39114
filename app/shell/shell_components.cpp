#include "shell/component_catalog.h"

namespace zw {

void RegisterShellComponents(ComponentRegistry& registry) {}

}  // namespace zw
