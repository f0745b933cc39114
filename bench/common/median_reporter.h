// What the benchmarks of this project print at the end: ratios and figures
// taken as the median over every repetition of a run, never from the last
// repetition alone. A benchmark program runs 5 repetitions unless its command
// line asks for another number.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace zw_bench {

// Prints as the console reporter does and keeps, per run name
// ("Name/arg/real_time"), the real and CPU time per iteration of each
// repetition and each user counter of each repetition.
class MedianReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
      const std::string name = run.benchmark_name();
      times_[name].push_back(run.GetAdjustedRealTime());
      cpu_times_[name].push_back(run.GetAdjustedCPUTime());
      for (const auto& [counter, value] : run.counters) counters_[name + "#" + counter].push_back(value.value);
    }
    ConsoleReporter::ReportRuns(runs);
  }

  bool Has(const std::string& name) const { return times_.count(name) > 0; }
  // The median real time of the run's repetitions, in the run's time unit;
  // 0 when the run is missing.
  double MedianTime(const std::string& name) const { return Median(times_, name); }
  // The same for the CPU time per iteration.
  double MedianCpuTime(const std::string& name) const { return Median(cpu_times_, name); }
  // The median of one counter over the run's repetitions (as the counter was
  // reported: a rate is already divided by the time); 0 when missing.
  double MedianCounter(const std::string& name, const std::string& counter) const {
    return Median(counters_, name + "#" + counter);
  }
  int Repetitions(const std::string& name) const {
    const auto found = times_.find(name);
    return found == times_.end() ? 0 : static_cast<int>(found->second.size());
  }

 private:
  static double Median(const std::map<std::string, std::vector<double>>& values, const std::string& key) {
    const auto found = values.find(key);
    if (found == values.end() || found->second.empty()) return 0;
    std::vector<double> sorted = found->second;
    std::sort(sorted.begin(), sorted.end());
    const std::size_t n = sorted.size();
    return n % 2 ? sorted[n / 2] : (sorted[n / 2 - 1] + sorted[n / 2]) / 2;
  }

  std::map<std::string, std::vector<double>> times_;
  std::map<std::string, std::vector<double>> cpu_times_;
  std::map<std::string, std::vector<double>> counters_;
};

// The command line with --benchmark_repetitions=<repetitions> added when it
// names no number of repetitions itself. The strings live as long as the
// returned vector's owner keeps `storage`.
inline std::vector<char*> WithRepetitions(int argc, char** argv, int repetitions, std::vector<std::string>& storage) {
  std::vector<char*> args(argv, argv + argc);
  const bool given = std::any_of(args.begin(), args.end(), [](const char* a) {
    return std::strncmp(a, "--benchmark_repetitions", 23) == 0;
  });
  if (!given) {
    storage.push_back("--benchmark_repetitions=" + std::to_string(repetitions));
    args.push_back(storage.back().data());
  }
  args.push_back(nullptr);
  return args;
}

// Initialises the library with 5 repetitions by default and runs every
// benchmark through `reporter`. Returns false on an unknown argument.
inline bool RunAll(int argc, char** argv, MedianReporter& reporter) {
  std::vector<std::string> storage;
  storage.reserve(1);
  std::vector<char*> args = WithRepetitions(argc, argv, 5, storage);
  int count = static_cast<int>(args.size()) - 1;
  benchmark::Initialize(&count, args.data());
  if (benchmark::ReportUnrecognizedArguments(count, args.data())) return false;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  return true;
}

}  // namespace zw_bench
