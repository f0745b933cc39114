// The road of one wash, on the real clock: the headless application (libcurl,
// the desktop frame pacer, a file camera) against the reference server with
// its own password cost and, as deployed, photos read without OpenMP threads
// beside each worker, both in this process on loopback, logged in as a
// station. TypedWash times from the tap on "go" after a typed plate to the
// recorded wash on screen; PhotoWash from the tap on the photo button (the
// photo, its upload and the plate read included) to the same. Every wash is
// another vehicle. At the end each road prints the median and the 90th
// percentile over every wash of every repetition.
//
// With ZW_BENCH_SMOKE set (scripts/bench --smoke), each road runs 3 washes.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "median_reporter.h"
#include "station_rig.h"
#include "util/openmp_limit.h"

namespace {

bool Smoke() { return std::getenv("ZW_BENCH_SMOKE") != nullptr; }
int WashesPerRun() { return Smoke() ? 3 : 20; }
constexpr int kRepetitions = 5;

std::map<std::string, std::vector<double>> g_washes;  // milliseconds, per road

station::Rig& Rig() {
  const int runs = Smoke() ? 1 : kRepetitions;
  static station::Rig rig(WashesPerRun() * runs * 2, WashesPerRun() * runs);
  return rig;
}

using Clock = std::chrono::steady_clock;

void TypedWash(benchmark::State& state) {
  station::Rig& rig = Rig();
  if (!rig.error().empty()) {
    state.SkipWithError(rig.error().c_str());
    return;
  }
  static int next_vehicle = 0;
  for (auto _ : state) {
    if (!rig.Script("type PlateNumber " + rig.TypedPlate(next_vehicle++) + "\nwait-shown GoButton 5\n")) {
      state.SkipWithError(rig.error().c_str());
      break;
    }
    const long long before = rig.RecordedWashes();
    const auto start = Clock::now();
    const bool recorded = rig.ClickAndWaitForRecordedWash("GoButton");
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (!recorded || !rig.BackToStation()) {
      state.SkipWithError(rig.error().c_str());
      break;
    }
    if (rig.RecordedWashes() != before + 1) {
      state.SkipWithError("the server did not record exactly one wash");
      break;
    }
    state.SetIterationTime(seconds);
    g_washes["TypedWash"].push_back(seconds * 1000);
  }
}

void PhotoWash(benchmark::State& state) {
  station::Rig& rig = Rig();
  if (!rig.error().empty()) {
    state.SkipWithError(rig.error().c_str());
    return;
  }
  static int next_frame = 0;
  for (auto _ : state) {
    // The camera shows the next plate; a few frames let the preview take it.
    rig.ShowCameraFrame(next_frame++ % rig.PhotoFrames());
    if (!rig.Script("frames 3\nwait-shown picturebutton 5\n")) {
      state.SkipWithError(rig.error().c_str());
      break;
    }
    const long long before = rig.RecordedWashes();
    const auto start = Clock::now();
    const bool recorded = rig.ClickAndWaitForRecordedWash("picturebutton");
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (!recorded || !rig.BackToStation()) {
      state.SkipWithError(rig.error().c_str());
      break;
    }
    if (rig.RecordedWashes() != before + 1) {
      state.SkipWithError("the server did not record exactly one wash");
      break;
    }
    state.SetIterationTime(seconds);
    g_washes["PhotoWash"].push_back(seconds * 1000);
  }
}

double Percentile(std::vector<double> values, double fraction) {
  std::sort(values.begin(), values.end());
  const double position = fraction * static_cast<double>(values.size() - 1);
  const std::size_t low = static_cast<std::size_t>(position);
  const std::size_t high = std::min(low + 1, values.size() - 1);
  return values[low] + (values[high] - values[low]) * (position - static_cast<double>(low));
}

void PrintRoads() {
  for (const auto& [road, washes] : g_washes) {
    if (washes.empty()) continue;
    std::printf("road %s: median %.1f ms, p90 %.1f ms over %zu washes\n", road.c_str(), Percentile(washes, 0.5),
                Percentile(washes, 0.9), washes.size());
  }
}

}  // namespace

int main(int argc, char** argv) {
  // The server in this process reads photos as the deployed one does.
  zserver::LimitOpenMpThreads(argv);
  for (const auto& [name, function] :
       std::vector<std::pair<const char*, void (*)(benchmark::State&)>>{{"TypedWash", TypedWash},
                                                                          {"PhotoWash", PhotoWash}}) {
    benchmark::RegisterBenchmark(name, function)
        ->Iterations(WashesPerRun())
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
  }
  zw_bench::MedianReporter reporter;
  std::vector<std::string> storage;
  if (!zw_bench::RunAll(argc, argv, reporter)) return 1;
  PrintRoads();
  benchmark::Shutdown();
  return 0;
}
