// The frame step of the application.
// - BM_IdleFrame: the full scene loaded on the virtual clock (the login
//   screen), with nothing running and with 50 tasks waiting.
// - BM_StationFrame: the station logged in against the reference server
//   (in this process, on loopback), the file camera playing (one picture of
//   a plate, as the demo's camera folder holds), and a request in flight
//   through the broker; each
//   iteration is one frame of the real-clock loop with its pacing. Its CPU
//   time is that of the whole process per frame (every thread: libcurl's,
//   the server's, the camera's decoding), the figure that matters on a
//   station's processor.
// The last line gives the station's CPU per frame, median over the repetitions.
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
#include "median_reporter.h"
#include "station_rig.h"

namespace {

zw::Task<> WaitLong() {
  for (;;) co_await zw::Seconds(3600);
}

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
    if (!problems.empty()) std::fprintf(stderr, "the screen did not start: %s\n", problems.front().c_str());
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
  if (state.range(0) > 0 && zw::cameracode::myself) {
    for (int i = 0; i < state.range(0); ++i) zw::cameracode::myself->StartTask("idle", WaitLong());
  }
  for (auto _ : state) {
    b.clock.Advance(1.0 / 60);
    b.app->Frame();
  }
  state.counters["tasks"] = double(b.app->scene().tasks().Count());
}
BENCHMARK(BM_IdleFrame)->Arg(0)->Arg(50)->Unit(benchmark::kMicrosecond);

void BM_StationFrame(benchmark::State& state) {
  static station::Rig rig(0, 1, station::Rig::Camera::Playing);
  if (!rig.error().empty()) {
    state.SkipWithError(rig.error().c_str());
    return;
  }
  static bool started = rig.StartRequestInFlight();
  if (!started || rig.http().InFlight() == 0) {
    state.SkipWithError(started ? "no request in flight" : rig.error().c_str());
    return;
  }
  for (auto _ : state) rig.Frame();
  if (rig.http().InFlight() == 0) state.SkipWithError("the request in flight ended during the run");
  state.counters["in_flight"] = rig.http().InFlight();
}
BENCHMARK(BM_StationFrame)->MeasureProcessCPUTime()->UseRealTime()->MinTime(2.0)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  zw_bench::MedianReporter reporter;
  if (!zw_bench::RunAll(argc, argv, reporter)) return 1;
  const std::string name = "BM_StationFrame/min_time:2.000/process_time/real_time";
  if (reporter.Has(name)) {
    std::printf("station frame (logged in, camera playing, request in flight): median CPU per frame %.1f us "
                "(median of %d; real %.2f ms per frame)\n",
                reporter.MedianCpuTime(name), reporter.Repetitions(name),
                reporter.MedianTime(name) / 1000.0);
  }
  benchmark::Shutdown();
  return 0;
}
