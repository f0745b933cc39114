#include "foundation/flipfont.h"
#include "foundation/localization.h"
#include "shell/component_catalog.h"

namespace zw {

void RegisterTextComponents(ComponentRegistry& registry) {
  registry.Register<localization>();
  registry.Register<flipfont>();
  localization::ResetForNewRun();
  flipfont::ResetForNewRun();
}

}  // namespace zw
