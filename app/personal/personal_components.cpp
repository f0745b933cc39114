/*
 * Registers the layout, animation and marker component classes with the registry it is given, one
 * call per class.
 */
#include "personal/layout_widgets.h"
#include "shell/component_catalog.h"

namespace zw {

void RegisterPersonalComponents(ComponentRegistry& registry) {
  registry.Register<ui_iphonefit>();
  registry.Register<stretchtoscreen>();
  registry.Register<turnaround>();
  registry.Register<wobble>();
  registry.Register<washline_tag>();
  registry.Register<inactiontesting>();
}

}  // namespace zw
