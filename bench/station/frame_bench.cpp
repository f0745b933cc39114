// The frame step of the application.
// - BM_IdleFrame: the full scene loaded on the virtual clock (the login
//   screen), with nothing running and with 50 tasks waiting.
// - BM_StationFrame: the station logged in against the reference server
//   (in this process, on loopback), the file camera playing four pictures
//   of plates, a new one every 2 seconds as the demo's camera does (each
//   change is decoded, turned and made a texture again), and a request in
//   flight through the broker; each
//   iteration is one frame of the real-clock loop with its pacing. Its CPU
//   time is that of the whole process per frame (every thread: libcurl's,
//   the server's, the camera's decoding), the figure that matters on a
//   station's processor. Its counters split the main thread's CPU per
//   frame into the pacer's wait (wait_us) and the application's frame
//   (frame_us: the transport's poll, the components and tasks), read on
//   every 8th frame.
// - BM_PacedWaitOnly: the reference, in the same process after the station
//   (its server and transfers idle): frames paced at 60 Hz that do nothing
//   but wait, the CPU a sleeping thread's wake-up costs this machine.
// The last line gives the station's CPU per frame, median over the
// repetitions, beside the reference and what the station adds to it.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <ctime>
#include <memory>

#include "foundation/app_context.h"
#include "foundation/build_settings.h"
#include "platform/directory_resources.h"
#include "platform/desktop/frame_pacer.h"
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
#include "util/openmp_limit.h"

namespace {

double ThreadCpuMicroseconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e6 + double(t.tv_nsec) / 1e3;
}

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
  static station::Rig rig(0, 4, station::Rig::Camera::Playing);
  if (!rig.error().empty()) {
    state.SkipWithError(rig.error().c_str());
    return;
  }
  static bool started = rig.StartRequestInFlight();
  if (!started || rig.http().InFlight() == 0) {
    state.SkipWithError(started ? "no request in flight" : rig.error().c_str());
    return;
  }
  // The split is read on every 8th frame only: reading a thread's CPU time
  // is a system call, which would otherwise weigh on the figure itself.
  constexpr long kSplitEvery = 8;
  double wait_us = 0;
  double frame_us = 0;
  long frames = 0;
  long split_frames = 0;
  for (auto _ : state) {
    if (frames++ % kSplitEvery != 0) {
      rig.Frame();
      continue;
    }
    const double before_wait = ThreadCpuMicroseconds();
    rig.WaitForFrame();
    const double before_frame = ThreadCpuMicroseconds();
    rig.RunFrame();
    frame_us += ThreadCpuMicroseconds() - before_frame;
    wait_us += before_frame - before_wait;
    ++split_frames;
  }
  if (rig.http().InFlight() == 0) state.SkipWithError("the request in flight ended during the run");
  state.counters["in_flight"] = rig.http().InFlight();
  if (split_frames > 0) {
    state.counters["wait_us"] = wait_us / double(split_frames);
    state.counters["frame_us"] = frame_us / double(split_frames);
  }
}
BENCHMARK(BM_StationFrame)->MeasureProcessCPUTime()->UseRealTime()->MinTime(2.0)->Unit(benchmark::kMicrosecond);

void BM_PacedWaitOnly(benchmark::State& state) {
  zw::FramePacer pacer(nullptr);
  for (auto _ : state) pacer.WaitForNextFrame();
}
BENCHMARK(BM_PacedWaitOnly)->MeasureProcessCPUTime()->UseRealTime()->MinTime(2.0)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  // The server in this process reads photos as the deployed one does.
  zserver::LimitOpenMpThreads(argv);
  zw_bench::MedianReporter reporter;
  if (!zw_bench::RunAll(argc, argv, reporter)) return 1;
  const std::string name = "BM_StationFrame/min_time:2.000/process_time/real_time";
  const std::string reference = "BM_PacedWaitOnly/min_time:2.000/process_time/real_time";
  if (reporter.Has(name)) {
    std::printf("station frame (logged in, camera playing, request in flight): median CPU per frame %.1f us "
                "(median of %d; real %.2f ms per frame)\n",
                reporter.MedianCpuTime(name), reporter.Repetitions(name),
                reporter.MedianTime(name) / 1000.0);
    std::printf("station frame, main thread: median CPU of the application's frame %.1f us, of the pacer's wait %.1f us\n",
                reporter.MedianCounter(name, "frame_us"), reporter.MedianCounter(name, "wait_us"));
    if (reporter.Has(reference)) {
      const double wait = reporter.MedianCpuTime(reference);
      std::printf("station frame / paced wait alone: %.2f (the wait alone %.1f us; the station adds %.1f us)\n",
                  wait > 0 ? reporter.MedianCpuTime(name) / wait : 0.0, wait,
                  reporter.MedianCpuTime(name) - wait);
    }
  }
  benchmark::Shutdown();
  return 0;
}
