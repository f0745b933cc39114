// Every component class the screen description may attach, by layer (the
// foundation's are in foundation/foundation_components.h). Each
// Register function registers its classes and resets their class-wide state
// for a new run of the application (tests run many in one process).
#pragma once

#include "foundation/foundation_components.h"
#include "platform/component_registry.h"

namespace zw {

// cameracode and the shell's widgets (shell/shell_components.cpp)
void RegisterShellComponents(ComponentRegistry& registry);
// nocameramessage, mywebcamtexture (wash/wash_components.cpp)
void RegisterWashComponents(ComponentRegistry& registry);
// convasswitcher, carstock, washhistory, HistoryBar (fleet/fleet_components.cpp)
void RegisterFleetComponents(ComponentRegistry& registry);
// The layout and animation widgets (personal/personal_components.cpp)
void RegisterPersonalComponents(ComponentRegistry& registry);

// All of the above.
ComponentRegistry MakeAppRegistry();

}  // namespace zw
