/*
 * Thresholds the plate to ink, splits the ink into connected blobs and sorts each blob by its box
 * and area alone. The kept blobs are repainted black on a white canvas, which is then cropped to
 * their common box and padded. Without at least one digit-sized blob the result keeps its empty
 * image and zero count, even if dashes were found.
 */
#include "line_cleaning.h"

#include <algorithm>
#include <cmath>

#include <opencv2/imgproc.hpp>

namespace platereader {

namespace {

enum class Blob { kNoise, kGlyph, kDash };

// Glyphs that blur or dirt joined count by their width.
int GlyphsIn(const cv::Rect& box) {
  // A box 100 wide and 40 high gives 100 / 24.8, so 4 digits; a narrow "1" 10 wide rounds to 0 and
  // is raised to 1.
  return std::max(1, static_cast<int>(std::lround(box.width / (0.62 * box.height))));
}

// Digits stand about 70 % of the plate's height, clear of its edges; dashes
// are short bars at mid height. The border shows as long bars or thin
// slivers at the edges.
Blob Classify(const cv::Rect& box, int area, cv::Size plate) {
  const double h = box.height;
  const double w = box.width;
  const bool touchesTopOrBottom = box.y <= 0 || box.br().y >= plate.height;
  const bool touchesSide = box.x <= 0 || box.br().x >= plate.width;
  if (area < 0.004 * plate.height * plate.height) return Blob::kNoise;
  if (h >= 0.35 * plate.height && h <= 0.95 * plate.height) {
    if (touchesTopOrBottom) return Blob::kNoise;
    if (touchesSide && w < 0.3 * h) return Blob::kNoise;
    return Blob::kGlyph;
  }
  const double middle = box.y + h / 2;
  // On a plate 60 high: under 15 high, under 24 wide, at least as wide as high, centred between
  // rows 18 and 42.
  if (h < 0.25 * plate.height && w >= h && w < 0.4 * plate.height && middle > 0.3 * plate.height &&
      middle < 0.7 * plate.height && !touchesSide) {
    return Blob::kDash;
  }
  return Blob::kNoise;
}

}  // namespace

CleanLine CleanPlateLine(const cv::Mat& straight) {
  CleanLine line;
  cv::Mat gray, ink;
  cv::cvtColor(straight, gray, cv::COLOR_BGR2GRAY);
  // Inverted, because the labelling below takes nonzero pixels as blobs and the ink is dark.
  cv::threshold(gray, ink, 0, 255, cv::THRESH_BINARY_INV | cv::THRESH_OTSU);

  cv::Mat labels, stats, centroids;
  const int count = cv::connectedComponentsWithStats(ink, labels, stats, centroids, 8, CV_32S);
  // Indexed by label; entry 0 is the background and stays 0, so the repainting leaves it white.
  std::vector<std::uint8_t> keep(static_cast<std::size_t>(count), 0);
  cv::Rect kept;
  for (int i = 1; i < count; ++i) {
    const cv::Rect box(stats.at<int>(i, cv::CC_STAT_LEFT), stats.at<int>(i, cv::CC_STAT_TOP),
                       stats.at<int>(i, cv::CC_STAT_WIDTH), stats.at<int>(i, cv::CC_STAT_HEIGHT));
    const Blob blob = Classify(box, stats.at<int>(i, cv::CC_STAT_AREA), straight.size());
    if (blob == Blob::kNoise) continue;
    keep[static_cast<std::size_t>(i)] = 1;
    kept = kept.empty() ? box : (kept | box);
    if (blob == Blob::kGlyph) line.glyphCount += GlyphsIn(box);
  }
  if (line.glyphCount == 0) return line;

  // Painted by label, not copied from the photo, so noise inside the kept box disappears too.
  cv::Mat clean(straight.size(), CV_8UC1, cv::Scalar(255));
  for (int y = 0; y < labels.rows; ++y) {
    const int* label = labels.ptr<int>(y);
    std::uint8_t* out = clean.ptr<std::uint8_t>(y);
    for (int x = 0; x < labels.cols; ++x) {
      if (keep[static_cast<std::size_t>(label[x])]) out[x] = 0;
    }
  }
  // Tesseract wants some white around a line.
  const int pad = std::max(4, straight.rows / 4);
  cv::copyMakeBorder(clean(kept), line.image, pad, pad, pad, pad, cv::BORDER_CONSTANT, cv::Scalar(255));
  return line;
}

}  // namespace platereader
