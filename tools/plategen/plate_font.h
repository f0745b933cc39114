// The plate digits: a bold, upright stroke font in the style of road-sign
// lettering (round bowls, open 4, flat-topped 5 and 7), drawn with OpenCV,
// and two of OpenCV's own faces stretched to the same cell, so that a reader
// meets more than one way of drawing each digit.
#pragma once

#include <array>
#include <string_view>

#include <opencv2/core.hpp>

namespace plategen {

enum class PlateFont { kRoadSign, kPlainSans, kDoubleStroke };
inline constexpr std::array<PlateFont, 3> kAllFonts = {PlateFont::kRoadSign, PlateFont::kPlainSans,
                                                       PlateFont::kDoubleStroke};
[[nodiscard]] std::string_view FontName(PlateFont font);

// Coverage (0 = paper, 255 = ink) of `digit` ('0' to '9') filling `cell`;
// `strokeShare` is the stroke width as a share of the cell width (0.12 to
// 0.25 looks like a plate). Any other character gives an empty coverage.
[[nodiscard]] cv::Mat DrawDigit(char digit, cv::Size cell, double strokeShare,
                                PlateFont font = PlateFont::kRoadSign);

}  // namespace plategen
