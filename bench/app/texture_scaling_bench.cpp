// Point and Bilinear rescaling of a 1024 x 1024 float RGBA texture, down to
// 512 x 512 and up to 2048 x 2048, against OpenCV's resize (nearest and
// linear) of the same pixels as CV_32FC4, in the same run. Both sides are
// given a fresh copy of the source (outside the timing) and produce a freshly
// allocated image each iteration. Every case runs twice on equal terms: both
// sides on every processor (threads 0), and both on the calling thread alone
// (threads 1). At the end one line per case gives the median over the
// repetitions of our time divided by OpenCV's (below 1: we are faster).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include "foundation/texture.h"
#include "foundation/texture_scaling.h"
#include "median_reporter.h"

namespace {

// Builds one random source image in two forms, registers four benchmarks that rescale it, and
// divides their median times pairwise. The image is made once in SourceTexture and copied into
// SourceMat, so both libraries start from equal pixels. Results travel by run name: main registers
// the names, MedianReporter files the times under them, and PrintRatios rebuilds the same strings
// to look them up, so a renamed benchmark needs its entry in PrintRatios changed too.
constexpr int kSourceSize = 1024;

const zw::Texture& SourceTexture() {
  static const zw::Texture texture = [] {
    zw::Texture t(kSourceSize, kSourceSize, zw::TextureFormat::RGBAFloat);
    // The fixed seed gives repeated runs the same pixels to scale.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> channel(0.0f, 1.0f);
    std::vector<zw::Color> pixels(t.PixelCount());
    for (zw::Color& p : pixels) p = zw::Color{channel(random), channel(random), channel(random), 1.0f};
    if (!t.SetPixels(pixels)) std::abort();
    return t;
  }();
  return texture;
}

const cv::Mat& SourceMat() {
  static const cv::Mat mat = [] {
    const std::vector<zw::Color> pixels = SourceTexture().GetPixels();
    cv::Mat m(kSourceSize, kSourceSize, CV_32FC4);
    // The flat copy relies on zw::Color being four packed floats, 16 bytes like a CV_32FC4
    // element, and on a newly allocated Mat having no gaps between rows.
    std::memcpy(m.data, pixels.data(), pixels.size() * sizeof(zw::Color));
    return m;
  }();
  return mat;
}

// Both sides use every processor (0) or only the calling thread (1), for
// the length of one run.
class Threads {
 public:
  explicit Threads(const benchmark::State& state) : single_(state.range(1) == 1) {
    zw::TextureScaling::SetProcessorCountForTesting(single_ ? 1 : 0);
    cv::setNumThreads(single_ ? 1 : -1);
  }
  ~Threads() {
    zw::TextureScaling::SetProcessorCountForTesting(0);
    cv::setNumThreads(-1);
  }
  Threads(const Threads&) = delete;
  Threads& operator=(const Threads&) = delete;

 private:
  bool single_;
};

void OursPoint(benchmark::State& state) {
  const int size = static_cast<int>(state.range(0));
  const Threads threads(state);
  for (auto _ : state) {
    state.PauseTiming();
    zw::Texture texture = SourceTexture();
    state.ResumeTiming();
    if (!zw::TextureScaling::Point(texture, size, size)) state.SkipWithError("Point refused the size");
    benchmark::DoNotOptimize(texture.Width());
    benchmark::ClobberMemory();
  }
}

void OursBilinear(benchmark::State& state) {
  const int size = static_cast<int>(state.range(0));
  const Threads threads(state);
  for (auto _ : state) {
    state.PauseTiming();
    zw::Texture texture = SourceTexture();
    state.ResumeTiming();
    if (!zw::TextureScaling::Bilinear(texture, size, size)) state.SkipWithError("Bilinear refused the size");
    benchmark::DoNotOptimize(texture.Width());
    benchmark::ClobberMemory();
  }
}

void OpenCvResize(benchmark::State& state, int interpolation) {
  const int size = static_cast<int>(state.range(0));
  const cv::Mat& source = SourceMat();
  const Threads threads(state);
  for (auto _ : state) {
    // A fresh copy of the source, as our side is given (it scales in place),
    // so that neither side reads a source left in the cache by the last call.
    state.PauseTiming();
    const cv::Mat input = source.clone();
    state.ResumeTiming();
    cv::Mat destination;
    cv::resize(input, destination, cv::Size(size, size), 0, 0, interpolation);
    benchmark::DoNotOptimize(destination.data);
  }
}

void OpenCvNearest(benchmark::State& state) { OpenCvResize(state, cv::INTER_NEAREST); }
void OpenCvLinear(benchmark::State& state) { OpenCvResize(state, cv::INTER_LINEAR); }

std::string RunName(const char* benchmark, int size, int threads) {
  char name[96];
  std::snprintf(name, sizeof name, "%s/%d/%d/real_time", benchmark, size, threads);
  return name;
}

void PrintRatios(const zw_bench::MedianReporter& times) {
  const char* pairs[][2] = {{"Point", "OpenCvNearest"}, {"Bilinear", "OpenCvLinear"}};
  for (const auto& pair : pairs) {
    for (int threads : {0, 1}) {
      for (int size : {512, 2048}) {
        const std::string ours = RunName(pair[0], size, threads), reference = RunName(pair[1], size, threads);
        if (!times.Has(ours) || !times.Has(reference) || times.MedianTime(reference) <= 0) continue;
        const double mine = times.MedianTime(ours), theirs = times.MedianTime(reference);
        std::printf("ratio %s %d->%d / %s, %s: %.2f (median of %d: ours %.3f ms, OpenCV %.3f ms)", pair[0],
                    kSourceSize, size, pair[1], threads == 1 ? "one thread each" : "every processor each",
                    mine / theirs, times.Repetitions(ours), mine, theirs);
        // On one thread the processor time is the same work, and it does not
        // count the time the machine gave to other programs.
        if (threads == 1 && times.MedianCpuTime(reference) > 0) {
          std::printf("; processor time %.2f", times.MedianCpuTime(ours) / times.MedianCpuTime(reference));
        }
        std::printf("\n");
      }
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  SourceMat();  // build the inputs outside any timing
  for (const auto& [name, function] :
       std::vector<std::pair<const char*, void (*)(benchmark::State&)>>{
           {"Point", OursPoint},
           {"OpenCvNearest", OpenCvNearest},
           {"Bilinear", OursBilinear},
           {"OpenCvLinear", OpenCvLinear}}) {
    benchmark::RegisterBenchmark(name, function)
        ->ArgsProduct({{512, 2048}, {0, 1}})
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();  // both sides run on several threads
  }
  zw_bench::MedianReporter reporter;
  if (!zw_bench::RunAll(argc, argv, reporter)) return 1;
  PrintRatios(reporter);
  benchmark::Shutdown();
  return 0;
}
