/*
 * Registers the fleet's component classes and clears the instance pointers of the three that have
 * one, so no pointer from before the registration is left.
 */
#include "fleet/carstock.h"
#include "fleet/convasswitcher.h"
#include "fleet/history_bar.h"
#include "fleet/washhistory.h"
#include "shell/component_catalog.h"

namespace zw {

void RegisterFleetComponents(ComponentRegistry& registry) {
  registry.Register<convasswitcher>();
  registry.Register<carstock>();
  registry.Register<washhistory>();
  registry.Register<HistoryBar>();
  convasswitcher::myself = nullptr;
  carstock::myself = nullptr;
  washhistory::myself = nullptr;
}

}  // namespace zw
