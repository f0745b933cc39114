// The black-frame watch's brightness of a 1920 x 1080 camera frame, and the
// preview's upright copy of it (a quarter turn back, trimmed to the preview's
// shape), against a plain memcpy of the frame, the memory-bandwidth floor, in
// the same run. At the end one line each gives our time / memcpy's.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "foundation/texture.h"
#include "platform/camera.h"
#include "wash/camera_picture.h"

namespace {

constexpr int kWidth = 1920, kHeight = 1080;

const std::vector<std::uint8_t>& FrameBytes() {
  static const std::vector<std::uint8_t> bytes = [] {
    std::vector<std::uint8_t> b(static_cast<std::size_t>(kWidth) * kHeight * 4);
    std::mt19937 random(11);
    for (auto& v : b) v = static_cast<std::uint8_t>(random());
    return b;
  }();
  return bytes;
}

zw::CameraFrame Frame() { return zw::CameraFrame{kWidth, kHeight, FrameBytes().data(), 1}; }

void Brightness(benchmark::State& state) {
  const zw::CameraFrame frame = Frame();
  for (auto _ : state) benchmark::DoNotOptimize(zw::FrameBrightness(frame));
  state.SetBytesProcessed(state.iterations() * FrameBytes().size());
}

void UprightPreview(benchmark::State& state) {
  const zw::CameraFrame frame = Frame();
  zw::Texture picture;
  for (auto _ : state) {
    benchmark::DoNotOptimize(zw::CopyUprightPicture(frame, 90, 1080.0f / 1000.0f, picture));
    benchmark::ClobberMemory();
  }
}

void Memcpy(benchmark::State& state) {
  std::vector<std::uint8_t> copy(FrameBytes().size());
  for (auto _ : state) {
    std::memcpy(copy.data(), FrameBytes().data(), copy.size());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * FrameBytes().size());
}

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Iteration && !run.error_occurred) {
        times_[run.benchmark_name()] = run.GetAdjustedRealTime();
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
  void PrintRatios() const {
    const auto floor = times_.find("Memcpy");
    if (floor == times_.end()) return;
    for (const char* name : {"Brightness", "UprightPreview"}) {
      const auto ours = times_.find(name);
      if (ours == times_.end()) continue;
      std::printf("ratio %s 1920x1080 / memcpy: %.2f (ours %.3f ms, memcpy %.3f ms)\n", name,
                  ours->second / floor->second, ours->second, floor->second);
    }
  }

 private:
  std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
  FrameBytes();
  benchmark::RegisterBenchmark("Brightness", Brightness)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("UprightPreview", UprightPreview)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("Memcpy", Memcpy)->Unit(benchmark::kMillisecond);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios();
  benchmark::Shutdown();
  return 0;
}
