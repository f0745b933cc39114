#include "digit_shapes.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include <opencv2/imgproc.hpp>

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

namespace {

// The row holding the most ink, as a share of the glyph's height (its
// middle when several tie), and that row's ink as a share of the width.
std::pair<double, double> WidestRow(const cv::Mat& ink) {
  int most = 0;
  int first = 0;
  int last = 0;
  for (int y = 0; y < ink.rows; ++y) {
    const int count = cv::countNonZero(ink.row(y));
    if (count > most) {
      most = count;
      first = last = y;
    } else if (count == most) {
      last = y;
    }
  }
  return {(first + last) / 2.0 / ink.rows, double(most) / ink.cols};
}

// The share of the width that the ink of `rows` spans, at the widest row.
double InkWidth(const cv::Mat& rows) {
  int widest = 0;
  for (int y = 0; y < rows.rows; ++y) {
    int first = -1;
    int last = -1;
    const auto* row = rows.ptr<std::uint8_t>(y);
    for (int x = 0; x < rows.cols; ++x) {
      if (row[x] == 0) continue;
      if (first < 0) first = x;
      last = x;
    }
    if (first >= 0) widest = std::max(widest, last - first + 1);
  }
  return double(widest) / std::max(1, rows.cols);
}

// The leftmost column holding ink in `rows`, or their width when none does.
int LeftmostInk(const cv::Mat& rows) {
  int leftmost = rows.cols;
  for (int y = 0; y < rows.rows; ++y) {
    const auto* row = rows.ptr<std::uint8_t>(y);
    for (int x = 0; x < leftmost; ++x) {
      if (row[x] != 0) {
        leftmost = x;
        break;
      }
    }
  }
  return leftmost;
}

// Whether every row of `rows` holds one run of ink whose two ends stay
// within `drift` columns of where they are in the first row: a straight
// upright stroke.
bool IsUprightStem(const cv::Mat& rows, int drift) {
  int firstLeft = -1;
  int firstRight = -1;
  for (int y = 0; y < rows.rows; ++y) {
    const auto* row = rows.ptr<std::uint8_t>(y);
    int left = -1;
    int right = -1;
    int runs = 0;
    for (int x = 0; x < rows.cols; ++x) {
      if (row[x] == 0) continue;
      if (x == 0 || row[x - 1] == 0) ++runs;
      if (left < 0) left = x;
      right = x;
    }
    if (runs != 1) return false;
    if (firstLeft < 0) {
      firstLeft = left;
      firstRight = right;
    }
    if (std::abs(left - firstLeft) > drift || std::abs(right - firstRight) > drift) return false;
  }
  return rows.rows > 0;
}

// Rows with ink in the outer quarter of the width on the left and on the right.
std::pair<int, int> SideRows(const cv::Mat& ink) {
  const int side = std::max(1, ink.cols / 4);
  int left = 0;
  int right = 0;
  for (int y = 0; y < ink.rows; ++y) {
    left += cv::countNonZero(ink.row(y).colRange(0, side)) > 0;
    right += cv::countNonZero(ink.row(y).colRange(ink.cols - side, ink.cols)) > 0;
  }
  return {left, right};
}

}  // namespace

bool ShowsUpright(const cv::Mat& ink, char digit) {
  if (ink.empty() || ink.type() != CV_8UC1 || ink.rows < 10 || ink.cols < 4) return false;
  // A 4's crossbar stands below the middle with the stem under it; a 7
  // turned has its bar at the very bottom.
  // A 1 turned has its stem at the bottom left.
  if (digit == '4') {
    const auto [at, width] = WidestRow(ink);
    return at > 0.55 && at < 0.85 && width > 0.7 &&
           LeftmostInk(ink.rowRange(ink.rows * 88 / 100, ink.rows)) >= ink.cols * 35 / 100;
  }
  // A 7's bar is at the top and its stem narrow below; a 3 turned is as
  // wide at the bottom as at the top.
  if (digit == '7') {
    const auto [at, width] = WidestRow(ink);
    return at < 0.2 && width > 0.7 && InkWidth(ink.rowRange(ink.rows * 7 / 10, ink.rows)) < 0.5;
  }
  // A 2 stands on its full-width bar under a narrower arc (blur may round
  // off the bar's ends); turned, the bar is on top, and a 7 turned is narrow
  // at the top.
  if (digit == '2') {
    const double top = InkWidth(ink.rowRange(0, std::max(1, ink.rows / 10)));
    const double bottom = InkWidth(ink.rowRange(ink.rows - std::max(1, ink.rows / 10), ink.rows));
    return bottom >= 0.85 && top >= 0.45 && top <= 0.8;
  }
  // A 1 is its straight stem alone in its lower half (a thick stroke may
  // take half the glyph's width, a foot may end it), and its flag reaches
  // out to the left at the top; turned, the flag is at the bottom right, and
  // the lower half of any other digit turned curves or slants.
  if (digit == '1') {
    const int upper = std::max(1, ink.rows / 5);
    const cv::Mat stem = ink.rowRange(ink.rows * 45 / 100, ink.rows * 90 / 100);
    return InkWidth(ink.rowRange(0, upper)) >= 0.6 && IsUprightStem(stem, std::max(1, ink.cols / 8)) &&
           LeftmostInk(stem) >= ink.cols / 3 && LeftmostInk(ink.rowRange(0, upper)) < LeftmostInk(stem) - ink.cols / 4;
  }
  // A 3's bowls reach the right side down most of its height, the left only
  // at their ends.
  if (digit == '3') {
    const auto [left, right] = SideRows(ink);
    return 10 * right >= 6 * ink.rows && 10 * right >= 14 * left;
  }
  return false;
}

std::vector<Loop> FindLoops(const cv::Mat& ink) {
  std::vector<Loop> loops;
  if (ink.empty() || ink.type() != CV_8UC1) return loops;
  cv::Mat padded;
  cv::copyMakeBorder(ink, padded, 1, 1, 1, 1, cv::BORDER_CONSTANT, cv::Scalar(0));
  std::vector<std::vector<cv::Point>> contours;
  std::vector<cv::Vec4i> hierarchy;
  cv::findContours(padded, contours, hierarchy, cv::RETR_CCOMP, cv::CHAIN_APPROX_SIMPLE);
  // A hole smaller than this share of the glyph's box is a speck of the
  // plate between strokes, not a loop.
  constexpr double kLeastLoopShare = 0.02;
  const double box = double(ink.rows) * ink.cols;
  for (std::size_t i = 0; i < contours.size(); ++i) {
    if (hierarchy[i][3] < 0) continue;
    const double area = cv::contourArea(contours[i]) / box;
    if (area < kLeastLoopShare) continue;
    const cv::Rect bounds = cv::boundingRect(contours[i]);
    loops.push_back({area, (bounds.y - 1 + bounds.height / 2.0) / ink.rows, double(bounds.height) / ink.rows});
  }
  return loops;
}

bool LoopsBelie(const cv::Mat& ink, char digit) {
  if (digit != '6' && digit != '9') return false;
  const std::vector<Loop> loops = FindLoops(ink);
  if (loops.empty()) return true;
  // An 8's other bowl, not a bit of dirt or a gap where strokes meet: its
  // middle in the outer part of the glyph's height (the upper part for a 6,
  // the lower for a 9), this high, and this large beside the largest loop.
  constexpr double kOuterPart = 0.38;
  constexpr double kBowlHeight = 0.12;
  constexpr double kBowlArea = 0.03;
  constexpr double kBowlShareOfLargest = 0.35;
  double largest = 0;
  for (const Loop& loop : loops) largest = std::max(largest, loop.area);
  for (const Loop& loop : loops) {
    if (loop.height < kBowlHeight || loop.area < kBowlArea || loop.area < kBowlShareOfLargest * largest) continue;
    if (digit == '6' && loop.middle < kOuterPart) return true;
    if (digit == '9' && loop.middle > 1 - kOuterPart) return true;
  }
  return false;
}

}  // namespace platereader
