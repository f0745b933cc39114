// The screen description loader: the input is a screen description, built
// into a fresh scene of the application with every component class, as the
// start-up builds the shipped screen (components woken, the controller's
// start-up included); a description that loads runs a few frames.
#include <cstddef>
#include <cstdint>
#include <string>

#include "shell/application.h"
#include "test_platform.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static zw::testing::TestPlatform tp;
  zw::Application app(tp.platform, tp.build);
  const auto problems = app.StartWith(std::string(reinterpret_cast<const char*>(data), size));
  if (problems.empty()) {
    for (int frame = 0; frame < 3; ++frame) {
      tp.clock.Advance(1.0 / 60);
      app.Frame();
    }
  }
  return 0;
}
