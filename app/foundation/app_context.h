// The running application's platform and build settings, for the class-wide
// operations (the settings store, the device log, the text lookups) that any
// component calls without holding a reference. The application sets it at
// start; a test sets it for the platform of its fixture.
#pragma once

namespace zw {

struct Platform;
struct BuildSettings;

struct AppContext {
  Platform* platform = nullptr;
  const BuildSettings* settings = nullptr;
};

AppContext& CurrentContext();

// Sets the context for as long as it lives, then restores the previous one.
class ScopedAppContext {
 public:
  ScopedAppContext(Platform& platform, const BuildSettings& settings);
  ~ScopedAppContext();
  ScopedAppContext(const ScopedAppContext&) = delete;
  ScopedAppContext& operator=(const ScopedAppContext&) = delete;

 private:
  AppContext previous_;
};

}  // namespace zw
