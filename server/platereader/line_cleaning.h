// Turns a straightened plate into the clean text line Tesseract reads best:
// black digits and dashes on white, the plate's border and specks removed.
#pragma once

#include <opencv2/core.hpp>

namespace platereader {

struct CleanLine {
  cv::Mat image;        // 8-bit, 1 channel, black ink on white; empty when no ink was kept
  int glyphCount = 0;   // digit-sized ink blobs kept (dashes not counted)
};

// REQUIRES: `straight` is an 8-bit BGR plate, the long side horizontal.
[[nodiscard]] CleanLine CleanPlateLine(const cv::Mat& straight);

}  // namespace platereader
