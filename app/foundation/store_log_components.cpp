/*
 * Adds bufferme and devicelog to the caller's registry, then calls each class's static reset for a
 * new run.
 */
#include "foundation/bufferme.h"
#include "foundation/devicelog.h"
#include "foundation/foundation_components.h"

namespace zw {

void RegisterStoreAndLogComponents(ComponentRegistry& registry) {
  registry.Register<bufferme>();
  registry.Register<devicelog>();
  bufferme::ResetForNewRun();
  devicelog::ResetForNewRun();
}

}  // namespace zw
