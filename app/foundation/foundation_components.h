// The component classes of the foundation that the screen description may
// attach. Each Register function registers its classes and resets their
// class-wide state for a new run of the application.
#pragma once

#include "platform/component_registry.h"

namespace zw {

// bufferme, devicelog (foundation/store_log_components.cpp)
void RegisterStoreAndLogComponents(ComponentRegistry& registry);
// localization, flipfont (foundation/text_components.cpp)
void RegisterTextComponents(ComponentRegistry& registry);
// connection, the request broker (foundation/network_components.cpp)
void RegisterNetworkComponents(ComponentRegistry& registry);

}  // namespace zw
