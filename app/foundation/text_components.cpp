/*
 * Adds localization and flipfont to the caller's registry, then calls each class's static reset
 * for a new run.
 */
#include "foundation/flipfont.h"
#include "foundation/localization.h"
#include "foundation/foundation_components.h"

namespace zw {

void RegisterTextComponents(ComponentRegistry& registry) {
  registry.Register<localization>();
  registry.Register<flipfont>();
  localization::ResetForNewRun();
  flipfont::ResetForNewRun();
}

}  // namespace zw
