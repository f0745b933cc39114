/*
 * Rates single OCR readings, then boils the rated ones down to at most one plate. ScoreCandidate
 * rejects or weighs a reading; DecideCandidates passes the collected results through
 * MergeCandidates and relies on its order to find the winner and its strongest rival. No state is
 * kept between calls.
 */
#include "candidate_scoring.h"

#include <algorithm>
#include <cctype>
#include <map>

namespace platereader {

namespace {

// Readings less certain than this are noise (texture, clutter, the wrong
// way up), not a plate.
constexpr double kMinMeanConfidence = 0.45;

}  // namespace

std::string DigitsOf(const std::string& text) {
  std::string digits;
  for (char c : text) {
    // The cast matters: isdigit is undefined for negative char values, as in UTF-8 bytes.
    if (std::isdigit(static_cast<unsigned char>(c))) digits += c;
  }
  return digits;
}

bool HasPlateLayout(const std::string& text) {
  std::string shape;
  for (char c : text) shape += std::isdigit(static_cast<unsigned char>(c)) ? 'd' : c;
  return shape == "dd-ddd-dd" || shape == "ddd-dd-ddd";
}

std::optional<PlateCandidate> ScoreCandidate(const PlateRegion& region, const OcrReading& reading) {
  const std::string digits = DigitsOf(reading.text);
  if (digits.size() < kMinDigits || digits.size() > kMaxDigits) return std::nullopt;
  if (reading.meanConfidence < kMinMeanConfidence) return std::nullopt;
  const double lengthFactor = digits.size() >= 7 ? 1.0 : 0.5;
  const double layout = HasPlateLayout(reading.text) ? 1.0 : 0.0;
  // The weights add up to 1. With shape and colour 1, mean 0.9, minimum 0.8 and a printed layout:
  // 0.12 + 0.08 + 0.45 + 0.16 + 0.1 = 0.91.
  double score = 0.12 * region.shapeScore + 0.08 * region.colourScore + 0.5 * reading.meanConfidence +
                 0.2 * reading.minConfidence + 0.1 * layout;
  score = std::clamp(score * lengthFactor, 0.0, 1.0);
  return PlateCandidate{digits, score, layout > 0};
}

std::vector<PlateCandidate> MergeCandidates(std::vector<PlateCandidate> candidates) {
  std::map<std::string, PlateCandidate> best;
  for (const auto& c : candidates) {
    auto [it, inserted] = best.emplace(c.plate, c);
    // On equal scores the earlier candidate stays.
    if (!inserted && c.score > it->second.score) it->second = c;
  }
  std::vector<PlateCandidate> merged;
  merged.reserve(best.size());
  for (const auto& entry : best) merged.push_back(entry.second);
  // The map yields plates in text order, so ties come out in that order.
  std::stable_sort(merged.begin(), merged.end(),
                   [](const PlateCandidate& a, const PlateCandidate& b) { return a.score > b.score; });
  return merged;
}

std::vector<PlateCandidate> DecideCandidates(std::vector<PlateCandidate> candidates) {
  std::vector<PlateCandidate> merged = MergeCandidates(std::move(candidates));
  if (merged.empty()) return merged;
  PlateCandidate best = merged.front();
  // Against a rival at 0.5, 0.9 drops to 0.65 and is returned; against 0.7 it drops to 0.55 and is
  // not.
  if (merged.size() > 1) best.score = std::max(0.0, best.score - 0.5 * merged[1].score);
  if (best.score < kMinReturnedScore) return {};
  return {best};
}

}  // namespace platereader
