// Synthetic plate photos, as the application sends them: a plate somewhere
// in a scene, seen at an angle, blurred, noisy, lit unevenly, JPEG-coded and
// possibly turned by a quarter or a half turn; some photos hold no plate.
// Deterministic: the same seed and number give the same photo.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <opencv2/core.hpp>

namespace plategen {

struct PhotoOptions {
  // The photo before any turn; nothing picks 1280 x 720 or 896 x 720 at random.
  std::optional<cv::Size> size;
  double plateShare = 0.85;     // chance that a photo holds a plate
  bool allowTurns = true;       // false: always upright
  std::optional<std::string> plate;  // the digits to show instead of random ones
  int jpegQualityMin = 60;      // JPEG coding quality range; 0 leaves photos uncoded
  int jpegQualityMax = 95;
};

struct GeneratedPhoto {
  cv::Mat bgr;
  std::string plate;  // digits only; empty when the photo holds no plate
  int quarterTurns = 0;  // clockwise quarter turns applied at the end
};

[[nodiscard]] GeneratedPhoto GeneratePhoto(std::uint64_t seed, std::uint64_t index, const PhotoOptions& options);

}  // namespace plategen
