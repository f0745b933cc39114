// Deterministic random numbers for the photo generator: the same seed gives
// the same photos with every compiler and standard library (the standard
// distributions are not portable, so the mapping from raw bits is our own).
#pragma once

#include <cstdint>
#include <random>
#include <vector>

namespace plategen {

class RandomSource {
 public:
  explicit RandomSource(std::uint64_t seed) : engine_(seed) {}

  // A uniform double in [low, high).
  double Uniform(double low, double high) {
    return low + (high - low) * static_cast<double>(engine_() >> 11) * 0x1.0p-53;
  }
  // A uniform integer in [low, high].
  int Int(int low, int high) {
    const auto span = static_cast<std::uint64_t>(high - low) + 1;
    return low + static_cast<int>(engine_() % span);
  }
  bool Chance(double probability) { return Uniform(0, 1) < probability; }
  template <typename T>
  const T& Pick(const std::vector<T>& items) {
    return items[static_cast<std::size_t>(Int(0, static_cast<int>(items.size()) - 1))];
  }

 private:
  std::mt19937_64 engine_;
};

// Mixes a seed and a photo number into an independent seed (SplitMix64), so
// that photo i is the same whether 10 or 1000 photos are made.
inline std::uint64_t MixSeed(std::uint64_t seed, std::uint64_t index) {
  std::uint64_t z = seed + 0x9E3779B97F4A7C15ULL * (index + 1);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

}  // namespace plategen
