// Finds the digits and dashes of a straightened plate before anything is
// read, so that a digit against the blue strip or the border is never lost
// and the printed layout can be checked apart from what the OCR makes of it.
#pragma once

#include <vector>

#include <opencv2/core.hpp>

namespace platereader {

struct Segmentation {
  cv::Mat ink;                   // 8-bit, 255 where ink was found (border and strip removed)
  cv::Mat shade;                 // 8-bit, each pixel between the darkest (0) and brightest (255) near it
  std::vector<cv::Rect> glyphs;  // the digits, left to right
  std::vector<bool> dashAfter;   // per glyph: a dash (or a dash-wide gap) follows it
  double glyphHeight = 0;        // the digits' common height in pixels
};

// REQUIRES: `straight` is an 8-bit BGR plate, the long side horizontal, the
// plate's yellow part about `plateHeight` pixels high in the middle of it.
// Finds digit-sized ink standing on one line; joined digits are split.
[[nodiscard]] Segmentation SegmentGlyphs(const cv::Mat& straight, int plateHeight);

// True when the glyphs and dashes are laid out the way plates print them:
// 7 digits as 2-3-2 or 8 digits as 3-2-3.
[[nodiscard]] bool HasPrintedGrouping(const Segmentation& segmentation);

}  // namespace platereader
