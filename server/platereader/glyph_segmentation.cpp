#include "glyph_segmentation.h"

#include <algorithm>
#include <cmath>

#include <opencv2/imgproc.hpp>

namespace platereader {

namespace {

// A too-tall blob this many digit heights wide holds a stretch of the
// border's top or bottom line, which fills at least this share of its rows.
constexpr double kBorderPieceWidth = 1.5;
constexpr double kBorderRowShare = 0.6;
// The digits' line slopes no more than this in a straightened plate.
constexpr double kSteepestLine = 0.12;
// Two pieces of one digit: no further apart than this share of the digits'
// height, together no wider than this many digit widths.
constexpr double kHalvesGap = 0.06;
constexpr double kHalvesWidth = 1.15;
// Less difference than this between the brightest and the darkest value
// near a pixel, and it is paper.
constexpr int kLeastContrast = 28;

struct Blob {
  cv::Rect box;
  int area = 0;
};

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::nth_element(values.begin(), values.begin() + static_cast<long>(values.size() / 2), values.end());
  return values[values.size() / 2];
}

// The plate's shade: each pixel placed between the darkest and the brightest
// value near it (0 at the darkest, 255 at the brightest), so glare, shade and
// dirt that change the plate's brightness slowly do not matter. Where the two
// hardly differ there is no ink, only paper (255). The blue strip is dark
// too, but no digit: paper as well. Ink is what is clearly darker than the
// plate around it: in the darker half of its shade.
void FindInk(const cv::Mat& straight, int plateHeight, Segmentation& result) {
  cv::Mat gray;
  cv::cvtColor(straight, gray, cv::COLOR_BGR2GRAY);
  const int reach = std::max(5, plateHeight * 35 / 100) | 1;
  const cv::Mat kernel = cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(reach, reach));
  cv::Mat bright, dark;
  cv::dilate(gray, bright, kernel);
  cv::erode(gray, dark, kernel);
  cv::blur(bright, bright, cv::Size(reach / 2 + 1, reach / 2 + 1));
  cv::blur(dark, dark, cv::Size(reach / 2 + 1, reach / 2 + 1));
  cv::Mat shade(gray.size(), CV_8UC1, cv::Scalar(255));
  cv::Mat ink(gray.size(), CV_8UC1, cv::Scalar(0));
  for (int y = 0; y < gray.rows; ++y) {
    const auto* g = gray.ptr<std::uint8_t>(y);
    const auto* b = bright.ptr<std::uint8_t>(y);
    const auto* d = dark.ptr<std::uint8_t>(y);
    auto* out = shade.ptr<std::uint8_t>(y);
    auto* inked = ink.ptr<std::uint8_t>(y);
    for (int x = 0; x < gray.cols; ++x) {
      const int contrast = b[x] - d[x];
      if (contrast < kLeastContrast) continue;
      out[x] = static_cast<std::uint8_t>(std::clamp(255 * (g[x] - d[x]) / contrast, 0, 255));
      if (2 * (g[x] - d[x]) < contrast) inked[x] = 255;
    }
  }
  cv::Mat hsv, blue;
  cv::cvtColor(straight, hsv, cv::COLOR_BGR2HSV);
  cv::inRange(hsv, cv::Scalar(95, 90, 40), cv::Scalar(130, 255, 255), blue);
  shade.setTo(255, blue);
  ink.setTo(0, blue);
  result.shade = shade;
  result.ink = ink;
}

// Clears the vertical border line at one end of the plate. The line's
// outer edge is where the long vertical ink ends outwards in each row; the
// line is as thick as its thinnest rows, so the ink of a digit that touches
// it from inside (where the line looks thicker) stays.
void ClearSide(cv::Mat& ink, const cv::Mat& across, bool right) {
  const int reach = ink.cols / 6;
  std::vector<int> outer(static_cast<std::size_t>(ink.rows), -1);
  std::vector<int> widths;
  for (int y = 0; y < ink.rows; ++y) {
    const auto* row = across.ptr<std::uint8_t>(y);
    const int from = right ? ink.cols - 1 : 0;
    const int step = right ? -1 : 1;
    int x = from;
    while (std::abs(x - from) < reach && row[x] == 0) x += step;
    if (std::abs(x - from) >= reach) continue;
    outer[static_cast<std::size_t>(y)] = x;
    int width = 0;
    while (std::abs(x - from) < reach && row[x] != 0) {
      x += step;
      ++width;
    }
    widths.push_back(width);
  }
  if (widths.empty()) return;
  std::sort(widths.begin(), widths.end());
  // Digits cover most rows; the rows above and below them show the line alone.
  const int thickness = widths[widths.size() / 10] + 1;
  for (int y = 0; y < ink.rows; ++y) {
    const int x0 = outer[static_cast<std::size_t>(y)];
    if (x0 < 0) continue;
    auto* row = ink.ptr<std::uint8_t>(y);
    for (int k = 0; k < thickness; ++k) {
      const int x = right ? x0 - k : x0 + k;
      if (x >= 0 && x < ink.cols) row[x] = 0;
    }
  }
}

// The ends' border lines: ink that runs across the plate for most of its
// height. An end without an upright line may show a line leaning as far as
// a straightening that missed the plate's perspective leaves it; the lean
// that finds the most line there is taken. Each end is looked at within
// `reach` columns, as ClearSide does.
constexpr double kEndLeans[] = {-0.25, -0.18, -0.12, -0.06, 0.06, 0.12, 0.18, 0.25};

cv::Mat EndLines(const cv::Mat& thick, int plateHeight, int reach) {
  const cv::Mat upright = cv::getStructuringElement(cv::MORPH_RECT, cv::Size(1, std::max(8, plateHeight * 88 / 100)));
  cv::Mat lines;
  cv::morphologyEx(thick, lines, cv::MORPH_OPEN, upright);
  if (reach <= 0 || 2 * reach > thick.cols) return lines;
  const cv::Rect ends[] = {cv::Rect(0, 0, reach, thick.rows), cv::Rect(thick.cols - reach, 0, reach, thick.rows)};
  std::vector<cv::Mat> leaning;
  const double middle = thick.rows / 2.0;
  for (const cv::Rect& end : ends) {
    if (cv::countNonZero(lines(end)) > 0) continue;
    if (leaning.empty()) {
      for (const double lean : kEndLeans) {
        const cv::Mat straighten = (cv::Mat_<double>(2, 3) << 1, -lean, lean * middle, 0, 1, 0);
        const cv::Mat back = (cv::Mat_<double>(2, 3) << 1, lean, -lean * middle, 0, 1, 0);
        cv::Mat sheared, open, found;
        cv::warpAffine(thick, sheared, straighten, thick.size(), cv::INTER_NEAREST, cv::BORDER_CONSTANT, cv::Scalar(0));
        cv::morphologyEx(sheared, open, cv::MORPH_OPEN, upright);
        cv::warpAffine(open, found, back, thick.size(), cv::INTER_NEAREST, cv::BORDER_CONSTANT, cv::Scalar(0));
        leaning.push_back(found);
      }
    }
    int most = 0;
    const cv::Mat* best = nullptr;
    for (const cv::Mat& found : leaning) {
      const int count = cv::countNonZero(found(end));
      if (count > most) {
        most = count;
        best = &found;
      }
    }
    if (best != nullptr) (*best)(end).copyTo(lines(end));
  }
  return lines;
}

// Removes the plate's border (and a frame's edges): ink lines much longer
// than a digit, along or across the plate, slightly slanted or leaning.
void RemoveBorder(cv::Mat& ink, int plateHeight) {
  cv::Mat thick, lines, across;
  cv::dilate(ink, thick, cv::getStructuringElement(cv::MORPH_RECT, cv::Size(3, 3)));
  cv::morphologyEx(thick, lines, cv::MORPH_OPEN,
                   cv::getStructuringElement(cv::MORPH_RECT, cv::Size(std::max(8, plateHeight * 3 / 2), 1)));
  across = EndLines(thick, plateHeight, ink.cols / 6);
  // Only the line's own pixels go: a digit two pixels from the border keeps
  // its ink but what touches the line.
  // The top and bottom lines run most of the plate's length; shorter runs
  // are a digit's stroke against the border and the dark beyond it.
  cv::Mat labels, stats, centroids;
  const int count = cv::connectedComponentsWithStats(lines, labels, stats, centroids, 8, CV_32S);
  for (int i = 1; i < count; ++i) {
    if (stats.at<int>(i, cv::CC_STAT_WIDTH) < ink.cols / 2) lines.setTo(0, labels == i);
  }
  ink.setTo(0, lines & ink);
  ClearSide(ink, across, false);
  ClearSide(ink, across, true);
}

std::vector<Blob> BlobsOf(const cv::Mat& ink) {
  cv::Mat labels, stats, centroids;
  const int count = cv::connectedComponentsWithStats(ink, labels, stats, centroids, 8, CV_32S);
  std::vector<Blob> blobs;
  for (int i = 1; i < count; ++i) {
    blobs.push_back({cv::Rect(stats.at<int>(i, cv::CC_STAT_LEFT), stats.at<int>(i, cv::CC_STAT_TOP),
                              stats.at<int>(i, cv::CC_STAT_WIDTH), stats.at<int>(i, cv::CC_STAT_HEIGHT)),
                     stats.at<int>(i, cv::CC_STAT_AREA)});
  }
  return blobs;
}

// Splits a blob that holds several joined digits where its ink is thinnest.
std::vector<cv::Rect> SplitJoined(const cv::Mat& ink, const cv::Rect& box, double digitWidth) {
  const int parts = static_cast<int>(std::lround(box.width / std::max(1.0, digitWidth)));
  if (parts <= 1) return {box};
  cv::Mat column;
  cv::reduce(ink(box) / 255, column, 0, cv::REDUCE_SUM, CV_32S);
  std::vector<cv::Rect> pieces;
  int left = 0;
  for (int k = 1; k < parts; ++k) {
    const int guess = box.width * k / parts;
    const int from = std::max(left + 2, guess - static_cast<int>(digitWidth / 3));
    const int to = std::min(box.width - 2, guess + static_cast<int>(digitWidth / 3));
    int cut = guess;
    int least = 1 << 30;
    for (int x = from; x <= to; ++x) {
      if (column.at<int>(0, x) < least) {
        least = column.at<int>(0, x);
        cut = x;
      }
    }
    pieces.emplace_back(box.x + left, box.y, cut - left, box.height);
    left = cut;
  }
  pieces.emplace_back(box.x + left, box.y, box.width - left, box.height);
  return pieces;
}

}  // namespace

Segmentation SegmentGlyphs(const cv::Mat& straight, int plateHeight) {
  Segmentation result;
  if (straight.empty() || plateHeight < 8) return result;
  FindInk(straight, plateHeight, result);
  RemoveBorder(result.ink, plateHeight);
  const std::vector<Blob> blobs = BlobsOf(result.ink);

  // Digit-sized blobs: tall enough, not taller than the plate, each one
  // digit or a few joined ones.
  std::vector<Blob> tall;
  for (const Blob& b : blobs) {
    if (b.box.height < 0.4 * plateHeight || b.box.height > 0.95 * plateHeight) continue;
    if (b.area < 0.12 * b.box.height * std::min(b.box.width, b.box.height)) continue;
    tall.push_back(b);
  }
  if (tall.empty()) return result;
  // The digits share one height and one line; the tallest group that does wins.
  std::vector<double> heights;
  for (const Blob& b : tall) heights.push_back(b.box.height);
  std::sort(heights.begin(), heights.end());
  double bestHeight = 0;
  std::size_t bestCount = 0;
  for (const double h : heights) {
    const auto count = static_cast<std::size_t>(std::count_if(
        heights.begin(), heights.end(), [h](double other) { return std::abs(other - h) <= 0.12 * h; }));
    if (count > bestCount || (count == bestCount && h > bestHeight)) {
      bestCount = count;
      bestHeight = h;
    }
  }
  std::vector<Blob> row;
  for (const Blob& b : tall) {
    if (std::abs(b.box.height - bestHeight) <= 0.15 * bestHeight) row.push_back(b);
  }
  // The line the digits stand on may slope a little where the region's
  // outline missed the plate's perspective: the median of the slopes
  // between digit centres, through the median of what is left.
  std::vector<double> slopes;
  for (std::size_t i = 0; i < row.size(); ++i) {
    for (std::size_t j = i + 1; j < row.size(); ++j) {
      const double dx = (row[j].box.x + row[j].box.width / 2.0) - (row[i].box.x + row[i].box.width / 2.0);
      const double dy = (row[j].box.y + row[j].box.height / 2.0) - (row[i].box.y + row[i].box.height / 2.0);
      if (std::abs(dx) >= bestHeight / 2) slopes.push_back(dy / dx);
    }
  }
  const double slope = std::clamp(Median(slopes), -kSteepestLine, kSteepestLine);
  std::vector<double> offsets;
  for (const Blob& b : row) offsets.push_back(b.box.y + b.box.height / 2.0 - slope * (b.box.x + b.box.width / 2.0));
  const double offset = Median(offsets);
  const auto middleAt = [&](double x) { return offset + slope * x; };
  const auto offLine = [&](const cv::Rect& box) {
    return std::abs(box.y + box.height / 2.0 - middleAt(box.x + box.width / 2.0));
  };
  row.erase(std::remove_if(row.begin(), row.end(), [&](const Blob& b) { return offLine(b.box) > 0.15 * bestHeight; }),
            row.end());
  // A digit against the border can stay joined to it (a stub of its corner,
  // the line itself, the dark beyond it) and stand too tall: cut to the
  // row's band, without the columns that the line fills, its largest part
  // is a digit again.
  for (const Blob& b : blobs) {
    if (b.box.height <= 1.1 * bestHeight) continue;
    const double middle = middleAt(b.box.x + b.box.width / 2.0);
    const int bandTop = std::max(0, static_cast<int>(middle - 0.6 * bestHeight));
    const int bandBottom = std::min(result.ink.rows, static_cast<int>(middle + 0.6 * bestHeight));
    if (bandBottom <= bandTop) continue;
    const cv::Rect band = b.box & cv::Rect(0, bandTop, result.ink.cols, bandBottom - bandTop);
    if (band.empty()) continue;
    cv::Mat part = result.ink(band).clone();
    cv::Mat filled;
    cv::reduce(part / 255, filled, 0, cv::REDUCE_SUM, CV_32S);
    for (int x = 0; x < part.cols; ++x) {
      if (filled.at<int>(0, x) >= 0.9 * part.rows) part.col(x).setTo(0);
    }
    // A piece of the border much wider than a digit joins the digit at its
    // end through the top or bottom line: rows that the line fills go too.
    if (part.cols > kBorderPieceWidth * bestHeight) {
      cv::Mat across;
      cv::reduce(part / 255, across, 1, cv::REDUCE_SUM, CV_32S);
      for (int y = 0; y < part.rows; ++y) {
        if (across.at<int>(y, 0) >= kBorderRowShare * part.cols) part.row(y).setTo(0);
      }
    }
    // Keep off the digits already in the row.
    for (const Blob& r : row) {
      const cv::Rect inside = (r.box & band) - band.tl();
      if (!inside.empty()) part(inside).setTo(0);
    }
    cv::Mat labels, stats, centroids;
    const int count = cv::connectedComponentsWithStats(part, labels, stats, centroids, 8, CV_32S);
    int largest = 0;
    for (int i = 1; i < count; ++i) {
      if (largest == 0 || stats.at<int>(i, cv::CC_STAT_AREA) > stats.at<int>(largest, cv::CC_STAT_AREA)) largest = i;
    }
    if (largest == 0) continue;
    const cv::Rect cut(band.x + stats.at<int>(largest, cv::CC_STAT_LEFT), band.y + stats.at<int>(largest, cv::CC_STAT_TOP),
                       stats.at<int>(largest, cv::CC_STAT_WIDTH), stats.at<int>(largest, cv::CC_STAT_HEIGHT));
    if (std::abs(cut.height - bestHeight) > 0.15 * bestHeight || cut.width > 0.9 * bestHeight ||
        offLine(cut) > 0.15 * bestHeight) {
      continue;
    }
    row.push_back({cut, stats.at<int>(largest, cv::CC_STAT_AREA)});
  }
  std::sort(row.begin(), row.end(), [](const Blob& a, const Blob& b) { return a.box.x < b.box.x; });

  // A digit is about 0.6 of its height wide ("1" narrower); wider blobs are
  // joined digits.
  std::vector<double> widths;
  for (const Blob& b : row) {
    if (b.box.width > 0.35 * b.box.height && b.box.width < 0.9 * b.box.height) widths.push_back(b.box.width);
  }
  const double digitWidth = widths.empty() ? 0.6 * bestHeight : Median(widths);
  // Glare or a crack cuts a digit (an 8, a 0) from top to bottom: two
  // neighbours that all but touch and together are no wider than a digit
  // are its halves. Two printed digits, even narrow ones, stand further apart.
  for (std::size_t i = 0; i + 1 < row.size();) {
    const cv::Rect& left = row[i].box;
    const cv::Rect& right = row[i + 1].box;
    const cv::Rect both = left | right;
    if (right.x - left.br().x <= kHalvesGap * bestHeight && both.width <= kHalvesWidth * digitWidth) {
      row[i] = {both, row[i].area + row[i + 1].area};
      row.erase(row.begin() + static_cast<long>(i + 1));
    } else {
      ++i;
    }
  }
  for (const Blob& b : row) {
    if (b.box.width > 1.45 * digitWidth) {
      for (const cv::Rect& piece : SplitJoined(result.ink, b.box, digitWidth + 0.12 * bestHeight))
        result.glyphs.push_back(piece);
    } else {
      result.glyphs.push_back(b.box);
    }
  }
  result.glyphHeight = bestHeight;
  // Blur joins a dash to the digit beside it: a glyph wider than a digit
  // loses the thin columns at its sides (a dash fills a tenth of a digit's
  // height), up to a dash's width.
  for (cv::Rect& glyph : result.glyphs) {
    if (glyph.width <= 1.15 * digitWidth) continue;
    cv::Mat column;
    cv::reduce(result.ink(glyph) / 255, column, 0, cv::REDUCE_SUM, CV_32S);
    const int thin = static_cast<int>(0.3 * glyph.height);
    const int most = static_cast<int>(0.45 * digitWidth);
    int left = 0;
    while (left < most && column.at<int>(0, left) < thin) ++left;
    int right = 0;
    while (right < most && column.at<int>(0, glyph.width - 1 - right) < thin) ++right;
    if (left + right >= glyph.width / 2) continue;
    glyph.x += left;
    glyph.width -= left + right;
  }

  // Dashes: short bars at the row's middle height between two digits, or a
  // step between digit centres as wide as one where dirt or blur hid the
  // bar. Centres, not gaps: a narrow "1" leaves wide gaps on both sides.
  std::vector<double> steps;
  const auto centre = [](const cv::Rect& r) { return r.x + r.width / 2.0; };
  for (std::size_t i = 0; i + 1 < result.glyphs.size(); ++i) {
    steps.push_back(centre(result.glyphs[i + 1]) - centre(result.glyphs[i]));
  }
  std::vector<double> sorted = steps;
  std::sort(sorted.begin(), sorted.end());
  // Most steps are digit to digit; the two dash steps are the longest.
  const double usualStep = sorted.empty() ? 0 : sorted[(sorted.size() - 1) / 3];
  result.dashAfter.assign(result.glyphs.size(), false);
  for (std::size_t i = 0; i + 1 < result.glyphs.size(); ++i) {
    const cv::Rect& a = result.glyphs[i];
    const cv::Rect& b = result.glyphs[i + 1];
    bool dash = steps[i] > usualStep + 0.3 * digitWidth;
    for (const Blob& blob : blobs) {
      const double centreX = blob.box.x + blob.box.width / 2.0;
      const double centreY = blob.box.y + blob.box.height / 2.0;
      if (centreX > a.br().x && centreX < b.x && blob.box.height < 0.35 * bestHeight &&
          blob.box.width > 0.2 * digitWidth && std::abs(centreY - middleAt(centreX)) < 0.2 * bestHeight) {
        dash = true;
      }
    }
    result.dashAfter[i] = dash;
  }
  return result;
}

bool HasPrintedGrouping(const Segmentation& segmentation) {
  const std::size_t count = segmentation.glyphs.size();
  if (count != 7 && count != 8) return false;
  for (std::size_t i = 0; i + 1 < count; ++i) {
    const bool expected = count == 7 ? (i == 1 || i == 4) : (i == 2 || i == 4);
    if (segmentation.dashAfter[i] != expected) return false;
  }
  return true;
}

}  // namespace platereader
