#include "digit_shapes.h"

namespace platereader {

std::optional<char> ThreeOrFive(const cv::Mat& ink) {
  if (ink.empty() || ink.type() != CV_8UC1 || ink.rows < 10 || ink.cols < 4) return std::nullopt;
  // The band between the top bar and the middle one, and the outer three
  // tenths of the width on either side.
  const int top = ink.rows * 20 / 100;
  const int bottom = ink.rows * 38 / 100;
  const int side = std::max(1, ink.cols * 3 / 10);
  int leftRows = 0;
  int rightRows = 0;
  for (int y = top; y < bottom; ++y) {
    const auto* row = ink.ptr<std::uint8_t>(y);
    bool left = false;
    bool right = false;
    for (int x = 0; x < side; ++x) left = left || row[x] != 0;
    for (int x = ink.cols - side; x < ink.cols; ++x) right = right || row[x] != 0;
    leftRows += left;
    rightRows += right;
  }
  const int rows = bottom - top;
  // A 5's upright fills the left side down the whole band; its top bar,
  // thick or slanted, may reach into the band on the right.
  if (10 * leftRows >= 9 * rows && 10 * rightRows <= 6 * rows) return '5';
  // A flat-topped 3 crosses to the middle there, so its right side may hold
  // ink only at the top of the band; its left side none.
  if (20 * leftRows <= 3 * rows && 10 * rightRows >= 2 * rows) return '3';
  return std::nullopt;
}

}  // namespace platereader
