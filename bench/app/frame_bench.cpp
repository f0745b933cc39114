// The idle frame step with the full scene loaded, with nothing running and
// with 50 tasks waiting.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

#include "foundation/app_context.h"
#include "foundation/build_settings.h"
#include "platform/directory_resources.h"
#include "platform/disk_files.h"
#include "platform/platform.h"
#include "platform/scene.h"
#include "platform/testing/fake_device.h"
#include "platform/testing/fixed_measurer.h"
#include "platform/testing/memory_settings.h"
#include "platform/testing/virtual_clock.h"
#include "shell/application.h"
#include "shell/cameracode.h"

namespace {

// Never finishes, so a started task stays in the scene's list for the whole run. At 1/60 s of
// virtual time per frame, one wait lasts about 216,000 frames, so nearly every measured frame
// finds the task still asleep.
zw::Task<> WaitLong() {
  for (;;) co_await zw::Seconds(3600);
}

// The platform holds bare pointers to the members above it. app is declared last, so it is
// destroyed first, while they still exist.
struct BenchApp {
  BenchApp() : files("/tmp/zw-frame-bench"), resources(ZW_RESOURCE_DIR) {
    (void)zw::ApplySettingsFile(build, std::string(ZW_RESOURCE_DIR) + "/build_settings.json");
    platform.clock = &clock;
    platform.measurer = &measurer;
    platform.files = &files;
    platform.settings = &settings;
    platform.resources = &resources;
    platform.device = &device;
    app = std::make_unique<zw::Application>(platform, build);
    const auto problems = app->Start();
    // A failed start is only printed; the benchmark goes on with whatever was loaded.
    if (!problems.empty()) std::fprintf(stderr, "the screen did not start: %s\n", problems.front().c_str());
    // One frame runs before timing starts, which keeps first-frame work out of the idle figure.
    app->Frame();
  }
  zw::VirtualClock clock;
  zw::FixedMeasurer measurer;
  zw::DiskFiles files;
  zw::MemorySettings settings;
  zw::DirectoryResources resources;
  zw::FakeDevice device;
  zw::BuildSettings build;
  zw::Platform platform;
  std::unique_ptr<zw::Application> app;
};

void BM_IdleFrame(benchmark::State& state) {
  BenchApp b;
  // Without a cameracode instance no task is started.
  if (state.range(0) > 0 && zw::cameracode::myself) {
    for (int i = 0; i < state.range(0); ++i) zw::cameracode::myself->StartTask("idle", WaitLong());
  }
  for (auto _ : state) {
    b.clock.Advance(1.0 / 60);
    b.app->Frame();
  }
  // Read after the loop, so the report shows how many tasks were really waiting.
  state.counters["tasks"] = double(b.app->scene().tasks().Count());
}
BENCHMARK(BM_IdleFrame)->Arg(0)->Arg(50)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
