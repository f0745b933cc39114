// The black-frame watch's brightness of a 1920 x 1080 camera frame, and the
// preview's upright copy of it (a quarter turn back, trimmed to the preview's
// shape), against a plain memcpy of the frame, the memory-bandwidth floor, in
// the same run. At the end one line each gives the median over the
// repetitions of our time / memcpy's.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "foundation/texture.h"
#include "median_reporter.h"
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

void PrintRatios(const zw_bench::MedianReporter& times) {
  if (!times.Has("Memcpy")) return;
  const double floor = times.MedianTime("Memcpy");
  for (const char* name : {"Brightness", "UprightPreview"}) {
    if (!times.Has(name)) continue;
    const double ours = times.MedianTime(name);
    std::printf("ratio %s 1920x1080 / memcpy: %.2f (median of %d: ours %.3f ms, memcpy %.3f ms)\n", name,
                ours / floor, times.Repetitions(name), ours, floor);
  }
}

}  // namespace

int main(int argc, char** argv) {
  FrameBytes();
  benchmark::RegisterBenchmark("Brightness", Brightness)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("UprightPreview", UprightPreview)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("Memcpy", Memcpy)->Unit(benchmark::kMillisecond);
  zw_bench::MedianReporter reporter;
  if (!zw_bench::RunAll(argc, argv, reporter)) return 1;
  PrintRatios(reporter);
  benchmark::Shutdown();
  return 0;
}
