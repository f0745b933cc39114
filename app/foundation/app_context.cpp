/*
 * Holds one context for the whole process; ScopedAppContext objects must end in reverse order to
 * restore it correctly.
 */
#include "foundation/app_context.h"

namespace zw {

AppContext& CurrentContext() {
  static AppContext context;
  return context;
}

ScopedAppContext::ScopedAppContext(Platform& platform, const BuildSettings& settings) : previous_(CurrentContext()) {
  CurrentContext() = {&platform, &settings};
}

ScopedAppContext::~ScopedAppContext() { CurrentContext() = previous_; }

}  // namespace zw
