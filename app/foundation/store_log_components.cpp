#include "shell/component_catalog.h"

namespace zw {

void RegisterStoreAndLogComponents(ComponentRegistry& registry) {}

}  // namespace zw
