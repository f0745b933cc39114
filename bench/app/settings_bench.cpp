// One GetString round trip of the encrypted settings store over in-memory
// platform settings (the key name enciphered, the entry looked up, the value
// deciphered), against the plain lookup of the same stored entry as the
// reference, in the same run. The last line gives the ratio.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <vector>
#include <string>

#include "foundation/app_context.h"
#include "foundation/bufferme.h"
#include "foundation/build_settings.h"
#include "platform/platform.h"
#include "platform/testing/memory_settings.h"

namespace {

constexpr const char* kKey = "lastvalidlogin";
constexpr const char* kValue = "station-operator-17";

// The build settings and the platform's settings pointer are filled before the context is created,
// and the context must exist before the first bufferme call.
struct StoreFixture {
  StoreFixture() {
    build.client_key = "ZLV7-Q2M9-XK4T-8RW";
    build.client_id = "ZW_DEVICE-26A1";
    platform.settings = &settings;
    context.emplace(platform, build);
    zw::bufferme::SetString(kKey, kValue);
    // A failed round trip aborts here, so the benchmark never times a lookup that misses.
    if (zw::bufferme::GetString(kKey) != kValue) std::abort();
    // The name under which the entry really lies in the settings. This works because enciphering
    // the same key gives the same text each time, which GetString needs too.
    stored_name = zw::bufferme::Encrypt(kKey);
  }
  zw::BuildSettings build;
  zw::MemorySettings settings;
  zw::Platform platform;
  std::optional<zw::ScopedAppContext> context;
  std::string stored_name;
};

StoreFixture& Store() {
  static StoreFixture fixture;
  return fixture;
}

void BuffermeGetString(benchmark::State& state) {
  // Only makes sure the context and the stored entry exist; bufferme finds them without being
  // handed the fixture.
  Store();
  for (auto _ : state) {
    std::string value = zw::bufferme::GetString(kKey);
    benchmark::DoNotOptimize(value.data());
  }
}

void PlainGetString(benchmark::State& state) {
  StoreFixture& store = Store();
  for (auto _ : state) {
    // Goes past bufferme, so the value comes back still enciphered; the cost is the lookup and the
    // string copy alone.
    std::string value = store.settings.GetString(store.stored_name);
    benchmark::DoNotOptimize(value.data());
  }
}

// Prints the usual console table and also notes each benchmark's time, so that the ratio can be
// worked out after all runs.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      // Aggregate rows such as mean or median are left out, as are failed runs. With repetitions,
      // a later run overwrites the earlier one, so the last counts.
      if (run.run_type == Run::RT_Iteration && !run.error_occurred) {
        // CPU time per iteration in the benchmark's own unit. Both are registered in nanoseconds,
        // which the ratio and the printed "ns" depend on.
        times_[run.benchmark_name()] = run.GetAdjustedCPUTime();
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
  void PrintRatio() const {
    const auto ours = times_.find("BuffermeGetString");
    const auto reference = times_.find("PlainGetString");
    // A filter on the command line can leave one side out; then no ratio is printed. The last test
    // prevents a division by zero.
    if (ours == times_.end() || reference == times_.end() || reference->second <= 0) return;
    std::printf("ratio BuffermeGetString / PlainGetString: %.1f (store %.0f ns, plain %.0f ns)\n",
                ours->second / reference->second, ours->second, reference->second);
  }

 private:
  // Keyed by the names given to RegisterBenchmark, which PrintRatio looks up letter for letter.
  std::map<std::string, double> times_;
};

}  // namespace

int main(int argc, char** argv) {
  Store();
  benchmark::RegisterBenchmark("BuffermeGetString", BuffermeGetString)->Unit(benchmark::kNanosecond);
  benchmark::RegisterBenchmark("PlainGetString", PlainGetString)->Unit(benchmark::kNanosecond);
  benchmark::Initialize(&argc, argv);
  // An unknown option ends the program before anything is measured.
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatio();
  benchmark::Shutdown();
  return 0;
}
