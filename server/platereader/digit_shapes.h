// What a digit's outline shows where the OCR confuses two digits. Tesseract
// now and then reads a flat-topped 3 as a 5; the two differ plainly in the
// band between the top bar and the middle: a 5 has its upright stroke on
// the left there and nothing on the right, a 3 the reverse.
#pragma once

#include <optional>
#include <vector>

#include <opencv2/core.hpp>

namespace platereader {

// REQUIRES: `ink` is 8-bit, one glyph's box, non-zero where ink is, and the
// reads said 3 or 5 of it (other digits may pass for either). Returns
// '3' or '5' when the shape shows plainly which of the two it is, nothing
// when it does not (or it is another digit).
[[nodiscard]] std::optional<char> ThreeOrFive(const cv::Mat& ink);

// A 3, a 4 or a 7 turned by a half turn is no digit, but Tesseract may still
// read it as one (an upside-down 4 as a 4 or a 7), and a 2 turned reads as a
// 2; so a digit read proves the plate right way up only when its outline
// does: a 4's crossbar below the middle, a 7's bar at the top, a 3's bowls
// open to the left, a 2's full-width bar at the bottom, a 1's flag at the
// top left (a 1 turned still reads as a 1).
// REQUIRES: `ink` as above, the glyph read as `digit`. False for any other
// digit and whenever the outline is not plain.
[[nodiscard]] bool ShowsUpright(const cv::Mat& ink, char digit);

// A closed loop of ink in a glyph, as shares of the glyph's box: its area,
// the height of its middle (0 at the top) and its own height.
struct Loop {
  double area = 0;
  double middle = 0;
  double height = 0;
};

// The loops of a glyph, holes of more than a speck, in no set order.
// REQUIRES: `ink` as above.
[[nodiscard]] std::vector<Loop> FindLoops(const cv::Mat& ink);

// Tesseract now and then reads an 8 as a 6 or a 9 as surely as a right
// read, and a 5 whose stroke glare cut as a 9: true when a glyph read as a 6
// or 9 has no loop, or a bowl where an 8 has its other one (a 6's upper
// half, a 9's lower half). False for any other digit.
// REQUIRES: `ink` as above, the glyph read as `digit`.
[[nodiscard]] bool LoopsBelie(const cv::Mat& ink, char digit);

}  // namespace platereader
