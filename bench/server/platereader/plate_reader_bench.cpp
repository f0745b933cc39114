// Time to read one 1280 x 720 photo on one core, with the one Tesseract
// instance that a server worker keeps. The photos are generated once, before
// timing: upright and turned, with and without a plate. Besides the mean per
// iteration it reports the median and the 90th percentile of single reads.
#include <benchmark/benchmark.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "photo_generator.h"
#include "plate_reader.h"

namespace {

// Everything runs on the core this thread runs on. Tesseract's OpenMP helper
// threads would only spin against the reader there, so the program runs with
// OMP_THREAD_LIMIT=1, as the server does.
void PinToOneCore() {
  cpu_set_t set;
  CPU_ZERO(&set);
  const int cpu = sched_getcpu();
  CPU_SET(cpu < 0 ? 0 : cpu, &set);
  sched_setaffinity(0, sizeof set, &set);
}

const std::vector<cv::Mat>& Photos() {
  static const std::vector<cv::Mat> photos = [] {
    std::vector<cv::Mat> made;
    plategen::PhotoOptions options;
    options.size = cv::Size(1280, 720);
    for (int i = 0; i < 40; ++i) made.push_back(plategen::GeneratePhoto(2024, i, options).bgr);
    return made;
  }();
  return photos;
}

double Percentile(std::vector<double> samples, double share) {
  if (samples.empty()) return 0;
  std::sort(samples.begin(), samples.end());
  return samples[static_cast<size_t>(share * static_cast<double>(samples.size() - 1))];
}

void BM_ReadOnePhoto(benchmark::State& state) {
  PinToOneCore();
  std::string error;
  std::unique_ptr<platereader::PlateReader> reader = platereader::PlateReader::Create(error);
  if (!reader) {
    state.SkipWithError(error.c_str());
    return;
  }
  const std::vector<cv::Mat>& photos = Photos();
  std::vector<double> milliseconds;
  size_t next = 0;
  for (auto _ : state) {
    const auto started = std::chrono::steady_clock::now();
    auto candidates = reader->Read(photos[next++ % photos.size()]);
    benchmark::DoNotOptimize(candidates);
    milliseconds.push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count());
  }
  state.counters["median_ms"] = Percentile(milliseconds, 0.5);
  state.counters["p90_ms"] = Percentile(milliseconds, 0.9);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ReadOnePhoto)->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace

int main(int argc, char** argv) {
  // The OpenMP runtime reads its limit when it loads: set it and start again.
  if (std::getenv("OMP_THREAD_LIMIT") == nullptr && setenv("OMP_THREAD_LIMIT", "1", 1) == 0)
    execv("/proc/self/exe", argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
