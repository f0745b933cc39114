// Draws a flat, front-on plate: yellow ground, black border, bold evenly
// spaced digits with the printed dashes, and optionally the blue strip.
#pragma once

#include <string>

#include <opencv2/core.hpp>

#include "plate_font.h"
#include "random_source.h"

namespace plategen {

// A plate is 520 x 110 mm.
inline constexpr double kPlateWidthMm = 520;
inline constexpr double kPlateHeightMm = 110;

struct PlateLook {
  bool blueStrip = true;
  double strokeShare = 0.2;                   // glyph stroke as a share of the digit width
  cv::Scalar yellow{20, 205, 250};            // BGR
  cv::Scalar ink{25, 25, 25};                 // BGR
  PlateFont font = PlateFont::kRoadSign;
  // The digits run from just beside the blue strip (or the left border) to
  // within about a millimetre of the right border.
  bool edgeDigits = false;
};

// Random look within what real plates show.
[[nodiscard]] PlateLook RandomPlateLook(RandomSource& random);

// "12-345-67" for 7 digits, "123-45-678" for 8; other lengths unchanged.
[[nodiscard]] std::string PrintedLayout(const std::string& digits);

// A random 7- or 8-digit plate number, digits only.
[[nodiscard]] std::string RandomPlateNumber(RandomSource& random);

// REQUIRES: `digits` holds digits only. Returns a BGR image of
// `pixelsPerMm` * 520 x 110 pixels.
[[nodiscard]] cv::Mat DrawPlate(const std::string& digits, const PlateLook& look, double pixelsPerMm);

// A plate frame as dealers fit them: a dark or chrome rim around the plate
// and two screw heads in the plate's top margin. Returns the framed image;
// the plate sits at `plateBox` inside it.
struct FramedPlate {
  cv::Mat bgr;
  cv::Rect plateBox;
};
[[nodiscard]] FramedPlate FramePlate(const cv::Mat& plate, double pixelsPerMm, RandomSource& random);

}  // namespace plategen
