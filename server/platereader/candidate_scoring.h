// Turns what was seen of a region and what Tesseract read into a scored
// plate candidate, and merges candidates of the same plate.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "digit_ocr.h"
#include "plate_reader.h"
#include "plate_regions.h"

namespace platereader {

// Plates hold 7 or 8 digits. A shorter reading is a plate with digits
// missed, and offering it would look up another vehicle.
inline constexpr std::size_t kMinDigits = 7;
inline constexpr std::size_t kMaxDigits = 8;

// The digits of `text`, everything else dropped.
[[nodiscard]] std::string DigitsOf(const std::string& text);

// True for the printed layouts "12-345-67" and "123-45-678".
[[nodiscard]] bool HasPlateLayout(const std::string& text);

// Nothing when the reading cannot be a plate (too few or too many digits,
// too uncertain).
[[nodiscard]] std::optional<PlateCandidate> ScoreCandidate(const PlateRegion& region, const OcrReading& reading);

// One candidate per plate text (the best score kept), best first.
[[nodiscard]] std::vector<PlateCandidate> MergeCandidates(std::vector<PlateCandidate> candidates);

// Below this, after the penalty for disagreement, nothing is returned.
inline constexpr double kMinReturnedScore = 0.6;

// What the reader returns: the application looks up any plate it is given,
// so only one plate, and only when it is sure. Readings of other plates
// (another region, the other way up) lower the best one's score by half of
// theirs; when that leaves it below kMinReturnedScore, nothing is returned.
[[nodiscard]] std::vector<PlateCandidate> DecideCandidates(std::vector<PlateCandidate> candidates);

}  // namespace platereader
