// The plate digits: a bold, upright stroke font in the style of road-sign
// lettering (round bowls, open 4, flat-topped 5 and 7), drawn with OpenCV.
#pragma once

#include <opencv2/core.hpp>

namespace plategen {

// Coverage (0 = paper, 255 = ink) of `digit` ('0' to '9') filling `cell`;
// `strokeShare` is the stroke width as a share of the cell width (0.12 to
// 0.25 looks like a plate). Any other character gives an empty coverage.
[[nodiscard]] cv::Mat DrawDigit(char digit, cv::Size cell, double strokeShare);

}  // namespace plategen
