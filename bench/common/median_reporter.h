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

// `args` with --<flag>=<value> added when it does not name the flag itself.
// The strings live as long as `storage`, whose room must be reserved.
inline void WithDefault(std::vector<char*>& args, const std::string& flag, const std::string& value,
                        std::vector<std::string>& storage) {
  const std::string option = "--" + flag;
  const bool given = std::any_of(args.begin(), args.end(), [&](const char* a) {
    return std::strncmp(a, option.c_str(), option.size()) == 0;
  });
  if (given) return;
  storage.push_back(option + "=" + value);
  args.push_back(storage.back().data());
}

// Whether the repetitions of the benchmarks take turns in a random order, so
// that a change in the machine's load between a path and its reference does
// not tilt their ratio.
enum class Order { AsRegistered, Interleaved };

// Initialises the library with 5 repetitions by default and runs every
// benchmark through `reporter`. Returns false on an unknown argument.
inline bool RunAll(int argc, char** argv, MedianReporter& reporter, Order order = Order::AsRegistered) {
  std::vector<std::string> storage;
  storage.reserve(2);
  std::vector<char*> args(argv, argv + argc);
  WithDefault(args, "benchmark_repetitions", "5", storage);
  if (order == Order::Interleaved) WithDefault(args, "benchmark_enable_random_interleaving", "true", storage);
  args.push_back(nullptr);
  int count = static_cast<int>(args.size()) - 1;
  benchmark::Initialize(&count, args.data());
  if (benchmark::ReportUnrecognizedArguments(count, args.data())) return false;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  return true;
}

}  // namespace zw_bench
