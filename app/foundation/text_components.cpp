#include "shell/component_catalog.h"

namespace zw {

void RegisterTextComponents(ComponentRegistry& registry) {}

}  // namespace zw
