// What a digit's outline shows where the OCR confuses two digits. Tesseract
// now and then reads a flat-topped 3 as a 5; the two differ plainly in the
// band between the top bar and the middle: a 5 has its upright stroke on
// the left there and nothing on the right, a 3 the reverse.
#pragma once

#include <optional>

#include <opencv2/core.hpp>

namespace platereader {

// REQUIRES: `ink` is 8-bit, one glyph's box, non-zero where ink is, and the
// reads said 3 or 5 of it (other digits may pass for either). Returns
// '3' or '5' when the shape shows plainly which of the two it is, nothing
// when it does not (or it is another digit).
[[nodiscard]] std::optional<char> ThreeOrFive(const cv::Mat& ink);

}  // namespace platereader
