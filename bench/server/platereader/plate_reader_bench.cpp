// The plate reader on the generator's held-out photos (a seed its tuning
// never sees), on one core, with the one Tesseract instance that a server
// worker keeps. First the accuracy table, by kind of hard photo, over a
// larger set than the test reads; then the time to read one 1280 x 720
// photo: besides the mean per iteration, the median and the 90th percentile
// of single reads.
//
//   plate_reader_bench [--accuracy_photos=N] [benchmark flags]
#include <benchmark/benchmark.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

#include "accuracy_table.h"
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

// Photos of the accuracy pass; the timed photos come after them.
int g_accuracyPhotos = 1000;
constexpr int kTimedPhotos = 60;

const std::vector<cv::Mat>& TimedPhotos() {
  static const std::vector<cv::Mat> photos = [] {
    std::vector<cv::Mat> made;
    plategen::PhotoOptions options;
    options.size = cv::Size(1280, 720);
    for (int i = 0; i < kTimedPhotos; ++i) {
      made.push_back(plategen::GeneratePhoto(plategen::kHeldOutSeed, 1000000 + i, options).bgr);
    }
    return made;
  }();
  return photos;
}

double Percentile(std::vector<double> samples, double share) {
  if (samples.empty()) return 0;
  std::sort(samples.begin(), samples.end());
  return samples[static_cast<size_t>(share * static_cast<double>(samples.size() - 1))];
}

std::unique_ptr<platereader::PlateReader> MakeReader() {
  std::string error;
  std::unique_ptr<platereader::PlateReader> reader = platereader::PlateReader::Create(error);
  if (!reader) std::fprintf(stderr, "plate_reader_bench: %s\n", error.c_str());
  return reader;
}

// Reads the held-out set once and prints its table; false when no reader.
bool PrintAccuracy() {
  auto reader = MakeReader();
  if (!reader) return false;
  plategen::AccuracyTable table;
  std::vector<double> milliseconds;
  for (int i = 0; i < g_accuracyPhotos; ++i) {
    const plategen::GeneratedPhoto photo = plategen::GeneratePhoto(plategen::kHeldOutSeed, i, {});
    const auto started = std::chrono::steady_clock::now();
    const auto candidates = reader->Read(photo.bgr);
    milliseconds.push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count());
    table.Add(photo, candidates.empty() ? std::string() : candidates.front().plate);
    if ((i + 1) % 100 == 0) std::fprintf(stderr, "accuracy: %d of %d photos read\n", i + 1, g_accuracyPhotos);
  }
  std::printf("%s", table.Format("held-out photos (seed " + std::to_string(plategen::kHeldOutSeed) + ", " +
                                 std::to_string(g_accuracyPhotos) + " photos)")
                        .c_str());
  std::printf("read time over these photos: median %.1f ms, 90th percentile %.1f ms\n\n",
              Percentile(milliseconds, 0.5), Percentile(milliseconds, 0.9));
  std::fflush(stdout);
  return true;
}

void BM_ReadOnePhoto(benchmark::State& state) {
  auto reader = MakeReader();
  if (!reader) {
    state.SkipWithError("no plate reader");
    return;
  }
  const std::vector<cv::Mat>& photos = TimedPhotos();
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

// Takes --accuracy_photos=N out of the arguments; false on a bad value.
bool TakeAccuracyFlag(int& argc, char** argv) {
  constexpr const char* kFlag = "--accuracy_photos=";
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], kFlag, std::strlen(kFlag)) != 0) {
      argv[kept++] = argv[i];
      continue;
    }
    const char* value = argv[i] + std::strlen(kFlag);
    const char* end = value + std::strlen(value);
    int count = -1;
    const auto [stop, error] = std::from_chars(value, end, count);
    if (error != std::errc() || stop != end || count < 0 || count > 100000) {
      std::fprintf(stderr, "plate_reader_bench: bad value for --accuracy_photos: %s\n", value);
      return false;
    }
    g_accuracyPhotos = count;
  }
  argc = kept;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  // The OpenMP runtime reads its limit when it loads: set it and start again.
  if (std::getenv("OMP_THREAD_LIMIT") == nullptr && setenv("OMP_THREAD_LIMIT", "1", 1) == 0)
    execv("/proc/self/exe", argv);
  // A smoke run (scripts/bench --smoke) only proves that the bench runs.
  if (std::getenv("ZW_BENCH_SMOKE")) g_accuracyPhotos = 100;
  if (!TakeAccuracyFlag(argc, argv)) return 2;
  PinToOneCore();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  if (g_accuracyPhotos > 0 && !PrintAccuracy()) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
