// Synthetic plate photos, as the application sends them: a plate somewhere
// in a scene, seen at an angle, blurred, noisy, lit unevenly, JPEG-coded and
// possibly turned by a quarter or a half turn; some photos hold no plate.
// Every plate photo is made hard in one way on purpose (its main kind), and
// now and then in a second way too.
// Deterministic: the same seed and number give the same photo.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <opencv2/core.hpp>

namespace plategen {

// The reader's tuning uses the first seed; its measurements the second one,
// which nothing is ever tuned on.
inline constexpr std::uint64_t kTuningSeed = 1;
inline constexpr std::uint64_t kHeldOutSeed = 20261224;

// What makes a photo hard. A photo carries a set of these (bit flags).
enum class PhotoKind : unsigned {
  kPlain = 0,
  kEdgeDigits = 1u << 0,      // digits against the blue strip and the border
  kSmall = 1u << 1,           // plate 150 to 210 pixels wide
  kBusyBackground = 1u << 2,  // many-coloured, noisy, blurred paint around it
  kGlare = 1u << 3,           // a bright patch washing out part of the yellow
  kAngle = 1u << 4,           // seen from 15 to 30 degrees to one side
  kNight = 1u << 5,           // dark, noisy, coloured light
  kDirt = 1u << 6,            // grime, splashes and specks on the plate
  kFrame = 1u << 7,           // a dealer's frame and two screws
  kMotionBlur = 1u << 8,      // streaks of a moving car or camera
  kWeakColour = 1u << 9,      // little of the yellow left: white light, glare over the whole plate, shade
};
// The kinds drawn as a photo's main and second kind.
inline constexpr std::array<PhotoKind, 9> kDrawnKinds = {
    PhotoKind::kEdgeDigits, PhotoKind::kSmall, PhotoKind::kBusyBackground, PhotoKind::kGlare, PhotoKind::kAngle,
    PhotoKind::kNight,      PhotoKind::kDirt,  PhotoKind::kFrame,          PhotoKind::kMotionBlur};
// Weak colour is laid over the drawn kinds from a random stream of its own,
// so that every photo without it stays as it is with it left out.
inline constexpr std::array<PhotoKind, 10> kHardKinds = {
    PhotoKind::kEdgeDigits, PhotoKind::kSmall, PhotoKind::kBusyBackground, PhotoKind::kGlare,
    PhotoKind::kAngle,      PhotoKind::kNight, PhotoKind::kDirt,           PhotoKind::kFrame,
    PhotoKind::kMotionBlur, PhotoKind::kWeakColour};
[[nodiscard]] std::string_view KindName(PhotoKind kind);
[[nodiscard]] inline bool HasKind(unsigned kinds, PhotoKind kind) {
  return (kinds & static_cast<unsigned>(kind)) != 0;
}

struct PhotoOptions {
  // The photo before any turn; nothing picks 1280 x 720 or 896 x 720 at random.
  std::optional<cv::Size> size;
  double plateShare = 0.85;     // chance that a photo holds a plate
  bool allowTurns = true;       // false: always upright
  std::optional<std::string> plate;  // the digits to show instead of random ones
  int jpegQualityMin = 60;      // JPEG coding quality range; 0 leaves photos uncoded
  int jpegQualityMax = 95;
  // The main hard kind to make; nothing picks one at random (kPlain among them).
  std::optional<PhotoKind> kind;
  double secondKindShare = 0.25;  // chance of one more hard kind on top
  // Chance that the colour is weakened too, when no kind is asked for. Asked
  // for as the main kind, weak colour is made on a plain photo.
  double weakColourShare = 0.1;
};

struct GeneratedPhoto {
  cv::Mat bgr;
  std::string plate;  // digits only; empty when the photo holds no plate
  int quarterTurns = 0;  // clockwise quarter turns applied at the end
  unsigned kinds = 0;    // PhotoKind flags of what was made hard
  // The plate's corners in the photo as sent (after the turn), clockwise
  // from the plate's own top left; all zero when the photo holds no plate.
  std::array<cv::Point2f, 4> plateCorners{};
};

[[nodiscard]] GeneratedPhoto GeneratePhoto(std::uint64_t seed, std::uint64_t index, const PhotoOptions& options);

}  // namespace plategen
