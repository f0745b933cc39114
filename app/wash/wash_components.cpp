/*
 * Adds nocameramessage and then mywebcamtexture to the registry the caller hands in, keeping none
 * itself.
 */
#include "shell/component_catalog.h"
#include "wash/mywebcamtexture.h"
#include "wash/nocameramessage.h"

namespace zw {

void RegisterWashComponents(ComponentRegistry& registry) {
  registry.Register<nocameramessage>();
  registry.Register<mywebcamtexture>();
}

}  // namespace zw
