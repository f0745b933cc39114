// Drawing one frame with the software renderer at the reference size of
// 1080 x 1920 (no display: SDL's dummy video driver): the login screen, and
// the car stock list with 200 rows. At the end one line per case gives the
// time of a frame as a fraction of a 60 Hz frame (16.7 ms).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "foundation/app_context.h"
#include "foundation/build_settings.h"
#include "platform/desktop/sdl_window.h"
#include "platform/desktop/ttf_measurer.h"
#include "platform/directory_resources.h"
#include "platform/disk_files.h"
#include "platform/platform.h"
#include "platform/scene.h"
#include "platform/testing/fake_device.h"
#include "platform/testing/memory_settings.h"
#include "platform/testing/virtual_clock.h"
#include "shell/application.h"

namespace {

// Starts the whole application on fake platform services, brings one screen into view and times
// repeated calls of the window's Draw. Each benchmark builds its own BenchApp, arranges the scene
// and passes it to DrawFrames, which stores the mean under a case name in the SecondsPerFrame map.
// Once the benchmarks have finished, main prints what the map holds. Application::Frame runs once
// during setup and not in the timed loop, so the figures cover drawing and not application logic.
constexpr double kFrame60Hz = 1.0 / 60.0;

// A later run under the same name overwrites the earlier one, so when the library calls a
// benchmark several times to find its iteration count, the last call's mean is printed.
std::map<std::string, double>& SecondsPerFrame() {
  static std::map<std::string, double> results;
  return results;
}

// The constructor reports trouble through `failure` and may return before `window` exists, so
// callers test `failure` first. Member order matters: destruction runs backwards, so the window
// goes before the application whose scene it is attached to, and both go before the services that
// `platform` points at.
struct BenchApp {
  BenchApp() : files("/tmp/zw-window-bench"), resources(ZW_RESOURCE_DIR) {
    (void)zw::ApplySettingsFile(build, std::string(ZW_RESOURCE_DIR) + "/build_settings.json");
    std::string error;
    const std::string font = zw::TtfMeasurer::FindFont("DejaVu Sans");
    measurer = zw::TtfMeasurer::Open(font, "", error);
    platform.clock = &clock;
    platform.measurer = measurer.get();
    platform.files = &files;
    platform.settings = &settings;
    platform.resources = &resources;
    platform.device = &device;
    app = std::make_unique<zw::Application>(platform, build);
    const auto problems = app->Start();
    if (!problems.empty()) {
      failure = "the screen did not start: " + problems.front();
      return;
    }
    app->Frame();
    zw::SdlWindowOptions options;
    options.width = 1080;
    options.height = 1920;
    options.hidden = true;
    options.software = true;
    // The window gets the same font that the measurer opened, so text is drawn with the font it
    // was measured in.
    options.font_path = font;
    window = zw::SdlWindow::Open(options, error);
    if (!window) {
      failure = error;
      return;
    }
    window->Attach(app->scene(), &resources);
  }

  zw::VirtualClock clock;
  std::unique_ptr<zw::TtfMeasurer> measurer;
  zw::DiskFiles files;
  zw::MemorySettings settings;
  zw::DirectoryResources resources;
  zw::FakeDevice device;
  zw::BuildSettings build;
  zw::Platform platform;
  std::unique_ptr<zw::Application> app;
  std::unique_ptr<zw::SdlWindow> window;
  std::string failure;
};

// Draws frames until the benchmark has enough, and keeps the mean.
void DrawFrames(benchmark::State& state, BenchApp& b, const std::string& name) {
  b.window->Draw();  // the first frame fills the text and image caches
  const auto start = std::chrono::steady_clock::now();
  long frames = 0;
  for (auto _ : state) {
    b.window->Draw();
    ++frames;
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (frames > 0) SecondsPerFrame()[name] = seconds / double(frames);
  // A mean of 5 ms gives 0.005 / 0.01667, about 0.30 of the frame; above 1 the renderer cannot
  // keep up with 60 Hz.
  state.counters["of_60Hz_frame"] = frames > 0 ? seconds / double(frames) / kFrame60Hz : 0;
}

void BM_DrawLoginScreen(benchmark::State& state) {
  BenchApp b;
  if (!b.failure.empty()) {
    state.SkipWithError(b.failure.c_str());
    return;
  }
  zw::Scene& scene = b.app->scene();
  // These objects are hidden so that they do not cover the login screen; one that the scene lacks
  // is skipped, whereas a missing login screen ends the benchmark.
  for (const char* covering : {"errorscreennetwork", "maintenance", "bigmask"}) {
    if (zw::SceneObject* o = scene.Find(covering)) o->SetShown(false);
  }
  zw::SceneObject* login = scene.Find("loginscreen");
  if (!login) {
    state.SkipWithError("no login screen");
    return;
  }
  login->SetShown(true);
  DrawFrames(state, b, "login screen");
}
BENCHMARK(BM_DrawLoginScreen)->Unit(benchmark::kMillisecond);

void BM_DrawCarStockOf200Rows(benchmark::State& state) {
  BenchApp b;
  if (!b.failure.empty()) {
    state.SkipWithError(b.failure.c_str());
    return;
  }
  zw::Scene& scene = b.app->scene();
  zw::SceneObject* main_canvas = scene.Find("Canvas");
  zw::SceneObject* front = scene.Find("CanvasFront");
  zw::SceneObject* list = scene.Find("carstock");
  zw::SceneObject* content = scene.FindPath("carstock/CarbarContent");
  if (!main_canvas || !front || !list || !content) {
    state.SkipWithError("no car stock list in the screen");
    return;
  }
  main_canvas->canvas_enabled = false;
  front->canvas_enabled = true;
  list->SetShown(true);
  // The rows go into this call's own scene, so repeated calls by the library do not pile up more
  // than 200. A row that cannot be built ends the run before DrawFrames, and nothing is stored for
  // the case.
  for (int i = 1; i <= 200; ++i) {
    std::string error;
    zw::SceneObject* row = scene.Instantiate("carbar", *content, &error);
    if (!row) {
      state.SkipWithError(("cannot build a row: " + error).c_str());
      return;
    }
    // Plates differ in every row and keep seven digits, from 1007919 to 2583800, so the text of
    // one row's plate cannot serve another. Row 10 reads 1079190, "1/10" and "fleet 0".
    const std::pair<const char*, std::string> cells[] = {
        {"CarCarNumber/Text", std::to_string(i)}, {"CarPlate/Text", std::to_string(1000000 + i * 7919)},
        {"CarCarType/Text", "PERSO"},           {"CarServiceType/Text", "SERVICE1"},
        {"CarNumber/Text", std::to_string(i % 9) + "/10"}, {"CarCategory/Text", "fleet " + std::to_string(i % 5)}};
    for (const auto& [path, text] : cells) {
      if (zw::SceneObject* label = row->FindPath(path)) label->SetText(text);
    }
  }
  content->stack.scroll = 100 * 110;  // the middle of the list
  DrawFrames(state, b, "car stock of 200 rows");
}
BENCHMARK(BM_DrawCarStockOf200Rows)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // The final 0 keeps a driver already chosen in the environment. It has to be set before a window
  // is opened, since SDL picks its video driver when it initialises.
  setenv("SDL_VIDEODRIVER", "dummy", 0);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // Cases that were skipped or filtered out have no entry and print nothing; the others come in
  // alphabetical order, the map's own.
  for (const auto& [name, seconds] : SecondsPerFrame()) {
    std::printf("%s: %.2f ms a frame, %.3f of a 60 Hz frame (software renderer, 1080 x 1920)\n", name.c_str(),
                seconds * 1000.0, seconds / kFrame60Hz);
  }
  return 0;
}
