#include "plate_regions.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include <opencv2/imgproc.hpp>

namespace platereader {

namespace {

// Regions are searched on a copy no larger than this; straightening reads
// the full-size photo.
constexpr int kSearchSide = 800;
constexpr std::size_t kMaxRegions = 6;
constexpr int kSmallestSide = 16;
// The yellow part of a plate is 4.3 (with the blue strip) to 4.7 times as
// long as high; perspective shortens it further.
constexpr double kMinAspect = 2.6;
constexpr double kMaxAspect = 7.5;
constexpr double kMinFill = 0.6;
// A region not of a plate's shape is split by shade when it is at least
// this many times the smallest plate's area.
constexpr double kSplitAreaShare = 2.0;
// The blue strip is about 45 mm of a 520 mm plate.
constexpr double kStripDepth = 0.085;

// Inclusive bounds in OpenCV's 8-bit HSV, where hue counts in steps of two degrees.
struct YellowRange {
  cv::Scalar low;
  cv::Scalar high;
};

// Faint edges too: a blurred plate border against yellow paint is one.
constexpr double kCutEdgeLow = 20;
constexpr double kCutEdgeHigh = 60;

YellowRange RangeFor(ColourTolerance tolerance) {
  if (tolerance != ColourTolerance::kRelaxed) return {{14, 90, 70}, {38, 255, 255}};
  return {{8, 45, 35}, {45, 255, 255}};
}

double Distance(cv::Point2f a, cv::Point2f b) { return std::hypot(a.x - b.x, a.y - b.y); }

// Puts four corners clockwise with a long side first; when the region lies
// more across than up, that long side is its upper one.
std::array<cv::Point2f, 4> OrderCorners(std::array<cv::Point2f, 4> c) {
  // Shoelace sum. With y pointing down, a positive result means clockwise on screen: the unit
  // square (0,0), (1,0), (1,1), (0,1) gives 2.
  double twiceArea = 0;
  for (int i = 0; i < 4; ++i) {
    const auto& a = c[i];
    const auto& b = c[(i + 1) % 4];
    twiceArea += a.x * b.y - b.x * a.y;
  }
  // The other direction would make every straightened picture a mirror image.
  if (twiceArea < 0) std::reverse(c.begin(), c.end());
  // Moving the start by one corner keeps the direction and swaps which pair of sides comes first.
  if (Distance(c[0], c[1]) + Distance(c[2], c[3]) < Distance(c[1], c[2]) + Distance(c[3], c[0])) {
    std::rotate(c.begin(), c.begin() + 1, c.end());
  }
  // Moving the start by two corners keeps the long sides first. A region that is taller than wide
  // ends up starting with the side that runs down the photo, its right-hand one.
  const cv::Point2f along = c[1] - c[0];
  const bool across = std::abs(along.x) >= std::abs(along.y);
  if ((across && along.x < 0) || (!across && along.y < 0)) std::rotate(c.begin(), c.begin() + 2, c.end());
  return c;
}

double Closeness(double value, double target, double spread) {
  const double d = (value - target) / spread;
  return std::exp(-d * d);
}

// Works on the hull so that dents in the yellow add no corners. The order of the result is not
// fixed, so callers pass it through OrderCorners.
std::array<cv::Point2f, 4> QuadOf(const std::vector<cv::Point>& contour, const cv::RotatedRect& box) {
  std::vector<cv::Point> hull;
  cv::convexHull(contour, hull);
  std::vector<cv::Point> approx;
  // The tolerance grows with the outline: a 200 by 45 hull has a perimeter of 490 and allows a
  // deviation of about 20 pixels.
  cv::approxPolyDP(hull, approx, 0.04 * cv::arcLength(hull, true), true);
  std::array<cv::Point2f, 4> quad;
  // A quadrilateral that covers the hull follows the perspective; anything
  // else (rounded, chipped or partly hidden plates) falls back to the box.
  if (approx.size() == 4 && cv::isContourConvex(approx) && cv::contourArea(approx) > 0.9 * cv::contourArea(hull) &&
      cv::contourArea(approx) < 1.1 * cv::contourArea(hull)) {
    for (int i = 0; i < 4; ++i) quad[i] = approx[i];
  } else {
    box.points(quad.data());
  }
  return quad;
}

// Maps the unit square of the plate (u along the long side, v across) onto
// the photo, corners[0] at (0, 0).
cv::Mat PlateToPhoto(const std::array<cv::Point2f, 4>& corners) {
  // Coordinates outside 0 to 1 continue the same perspective beyond the region, which BlueShare
  // and StraightenWithMargin depend on.
  const cv::Point2f unit[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  return cv::getPerspectiveTransform(unit, corners.data());
}

// Exchanging opposite corners is a half turn; the clockwise order and the long side first are
// kept.
std::array<cv::Point2f, 4> InOrientation(const PlateRegion& region, Orientation orientation) {
  const auto& c = region.corners;
  if (orientation == Orientation::kAsFound) return c;
  return {c[2], c[3], c[0], c[1]};
}

// The share of blue pixels in the plate-coordinate box [uFrom, uTo] x [vFrom, vTo].
double BlueShare(const cv::Mat& bgr, const cv::Mat& plateToPhoto, double uFrom, double uTo, double vFrom,
                 double vTo) {
  constexpr int kSamples = 16;
  // Output pixel (x, y) stands for plate point (uFrom + x * du, vFrom + y * dv).
  const double du = (uTo - uFrom) / kSamples;
  const double dv = (vTo - vFrom) / kSamples;
  const cv::Mat toPlate = (cv::Mat_<double>(3, 3) << du, 0, uFrom, 0, dv, vFrom, 0, 0, 1);
  cv::Mat patch;
  // The matrix already leads from patch to photo, hence the inverse-map flag. Samples beyond the
  // photo's edge come out black, fail the brightness minimum below and count as not blue.
  cv::warpPerspective(bgr, patch, plateToPhoto * toPlate, cv::Size(kSamples, kSamples),
                      cv::INTER_LINEAR | cv::WARP_INVERSE_MAP, cv::BORDER_CONSTANT, cv::Scalar());
  cv::Mat hsv, blue;
  cv::cvtColor(patch, hsv, cv::COLOR_BGR2HSV);
  cv::inRange(hsv, cv::Scalar(92, 70, 45), cv::Scalar(132, 255, 255), blue);
  return cv::countNonZero(blue) / double(kSamples * kSamples);
}

// Whether a yellow contour has a plate's proportions and fills its box.
bool IsPlateShaped(const std::vector<cv::Point>& contour) {
  const cv::RotatedRect box = cv::minAreaRect(contour);
  const double longSide = std::max(box.size.width, box.size.height);
  const double shortSide = std::min(box.size.width, box.size.height);
  if (shortSide < 8) return false;
  const double aspect = longSide / shortSide;
  const double fill = cv::contourArea(contour) / box.size.area();
  return aspect >= kMinAspect && aspect <= kMaxAspect && fill >= kMinFill;
}

// The yellow inside `contour` parted into its more and its less saturated
// shades, and into its redder and its greener hues (each at the split that
// parts the region's own values best). Each part is closed along the plate's
// length first: blur may leave the yellow between the digits in pieces.
std::vector<cv::Mat> SplitByShade(const cv::Mat& hsv, const cv::Mat& mask, const std::vector<cv::Point>& contour) {
  const cv::Rect box = cv::boundingRect(contour) & cv::Rect(0, 0, hsv.cols, hsv.rows);
  cv::Mat inside = cv::Mat::zeros(box.size(), CV_8UC1);
  cv::drawContours(inside, std::vector<std::vector<cv::Point>>{contour}, 0, cv::Scalar(255), cv::FILLED, cv::LINE_8,
                   cv::noArray(), 0, -box.tl());
  inside &= mask(box);
  std::vector<cv::Mat> channels;
  cv::split(hsv(box), channels);
  std::vector<cv::Mat> parts;
  const cv::Mat kernel = cv::getStructuringElement(cv::MORPH_RECT, cv::Size(3, 3));
  const cv::Mat bridge = cv::getStructuringElement(cv::MORPH_RECT, cv::Size(9, 3));
  for (const int channel : {1, 0}) {
    // Otsu over the region's pixels alone: the others sit at zero.
    std::vector<std::uint8_t> values;
    for (int y = 0; y < inside.rows; ++y) {
      const auto* in = inside.ptr<std::uint8_t>(y);
      const auto* v = channels[static_cast<std::size_t>(channel)].ptr<std::uint8_t>(y);
      for (int x = 0; x < inside.cols; ++x) {
        if (in[x] != 0) values.push_back(v[x]);
      }
    }
    if (values.size() < 16) continue;
    cv::Mat row(1, static_cast<int>(values.size()), CV_8UC1, values.data());
    cv::Mat ignored;
    const double split = cv::threshold(row, ignored, 0, 255, cv::THRESH_BINARY | cv::THRESH_OTSU);
    for (const bool above : {true, false}) {
      cv::Mat side = above ? channels[static_cast<std::size_t>(channel)] > split
                           : channels[static_cast<std::size_t>(channel)] <= split;
      side &= inside;
      cv::morphologyEx(side, side, cv::MORPH_CLOSE, bridge);
      cv::morphologyEx(side, side, cv::MORPH_OPEN, kernel);
      cv::Mat whole = cv::Mat::zeros(hsv.size(), CV_8UC1);
      side.copyTo(whole(box));
      parts.push_back(whole);
    }
  }
  return parts;
}

}  // namespace

std::vector<PlateRegion> FindPlateRegions(const cv::Mat& bgr, ColourTolerance tolerance) {
  std::vector<PlateRegion> regions;
  if (bgr.empty() || bgr.type() != CV_8UC3) return regions;

  // Nothing narrower than this can hold a readable plate.
  if (std::min(bgr.cols, bgr.rows) < kSmallestSide) return regions;

  const double scale = std::min(1.0, double(kSearchSide) / std::max(bgr.cols, bgr.rows));
  cv::Mat small;
  if (scale < 1.0) {
    const cv::Size size(std::max(1, static_cast<int>(bgr.cols * scale)), std::max(1, static_cast<int>(bgr.rows * scale)));
    cv::resize(bgr, small, size, 0, 0, cv::INTER_AREA);
  } else {
    small = bgr;
  }
  cv::Mat hsv, mask;
  cv::cvtColor(small, hsv, cv::COLOR_BGR2HSV);
  const YellowRange range = RangeFor(tolerance);
  cv::inRange(hsv, range.low, range.high, mask);
  if (tolerance == ColourTolerance::kStrictCutByEdges) {
    cv::Mat gray, edges;
    cv::cvtColor(small, gray, cv::COLOR_BGR2GRAY);
    cv::GaussianBlur(gray, gray, cv::Size(3, 3), 0);
    cv::Canny(gray, edges, kCutEdgeLow, kCutEdgeHigh);
    cv::dilate(edges, edges, cv::getStructuringElement(cv::MORPH_RECT, cv::Size(3, 3)));
    mask &= ~edges;
  }
  const cv::Mat kernel = cv::getStructuringElement(cv::MORPH_RECT, cv::Size(3, 3));
  cv::morphologyEx(mask, mask, cv::MORPH_OPEN, kernel);

  std::vector<std::vector<cv::Point>> contours;
  cv::findContours(mask, contours, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_SIMPLE);
  const double minArea = std::max(250.0, 0.0004 * small.total());
  // Yellow paint of a near shade that touches the plate makes one region
  // of both, of no plate's shape: split by its own shades, the plate may
  // stand apart.
  if (tolerance == ColourTolerance::kStrictSplitByShade) {
    std::vector<std::vector<cv::Point>> parts;
    for (const auto& contour : contours) {
      if (cv::contourArea(contour) < kSplitAreaShare * minArea || IsPlateShaped(contour)) continue;
      for (const cv::Mat& part : SplitByShade(hsv, mask, contour)) {
        std::vector<std::vector<cv::Point>> found;
        cv::findContours(part, found, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_SIMPLE);
        parts.insert(parts.end(), found.begin(), found.end());
      }
    }
    contours = std::move(parts);
  }
  for (const auto& contour : contours) {
    const double area = cv::contourArea(contour);
    if (area < minArea) continue;
    if (!IsPlateShaped(contour)) continue;
    const cv::RotatedRect box = cv::minAreaRect(contour);
    const double longSide = std::max(box.size.width, box.size.height);
    const double shortSide = std::min(box.size.width, box.size.height);
    const double aspect = longSide / shortSide;
    const double fill = area / box.size.area();

    PlateRegion region;
    auto quad = QuadOf(contour, box);
    for (auto& p : quad) p *= 1.0 / scale;
    region.corners = OrderCorners(quad);
    region.shapeScore = 0.6 * Closeness(aspect, 4.5, 1.2) + 0.4 * std::clamp((fill - kMinFill) / 0.35, 0.0, 1.0);

    cv::Mat inside = cv::Mat::zeros(small.size(), CV_8UC1);
    cv::drawContours(inside, std::vector<std::vector<cv::Point>>{contour}, 0, cv::Scalar(255), cv::FILLED);
    const cv::Scalar meanHsv = cv::mean(hsv, mask & inside);
    region.colourScore = 0.5 * Closeness(meanHsv[0], 25, 10) + 0.5 * std::clamp((meanHsv[1] - 40) / 140, 0.0, 1.0);
    regions.push_back(region);
  }
  std::sort(regions.begin(), regions.end(), [](const PlateRegion& a, const PlateRegion& b) {
    return a.shapeScore * a.colourScore > b.shapeScore * b.colourScore;
  });
  if (regions.size() > kMaxRegions) regions.resize(kMaxRegions);
  return regions;
}

std::vector<PlateRegion> FindPlateOutlines(const cv::Mat& bgr) {
  std::vector<PlateRegion> regions;
  if (bgr.empty() || bgr.type() != CV_8UC3 || std::min(bgr.cols, bgr.rows) < kSmallestSide) return regions;
  const double scale = std::min(1.0, double(kSearchSide) / std::max(bgr.cols, bgr.rows));
  cv::Mat small;
  if (scale < 1.0) {
    cv::resize(bgr, small, cv::Size(), scale, scale, cv::INTER_AREA);
  } else {
    small = bgr;
  }
  cv::Mat gray, edges, hsv, plateLike;
  cv::cvtColor(small, gray, cv::COLOR_BGR2GRAY);
  cv::GaussianBlur(gray, gray, cv::Size(3, 3), 0);
  cv::Canny(gray, edges, 40, 120);
  // Thickening the edges closes small gaps, so a broken border can still form one outline.
  cv::dilate(edges, edges, cv::getStructuringElement(cv::MORPH_RECT, cv::Size(3, 3)));
  cv::cvtColor(small, hsv, cv::COLOR_BGR2HSV);
  // Yellow, or yellow that glare has washed towards white.
  cv::Mat yellow, washed;
  cv::inRange(hsv, cv::Scalar(8, 40, 35), cv::Scalar(45, 255, 255), yellow);
  cv::inRange(hsv, cv::Scalar(0, 0, 170), cv::Scalar(180, 90, 255), washed);
  plateLike = yellow | washed;

  std::vector<std::vector<cv::Point>> contours;
  // Takes nested contours too, because a plate's border may lie inside a larger outline.
  cv::findContours(edges, contours, cv::RETR_LIST, cv::CHAIN_APPROX_SIMPLE);
  const double minArea = std::max(250.0, 0.0004 * small.total());
  for (const auto& contour : contours) {
    const cv::RotatedRect box = cv::minAreaRect(contour);
    // Uses the box's area, since the contour of an open edge can enclose almost nothing.
    if (box.size.area() < minArea) continue;
    const double longSide = std::max(box.size.width, box.size.height);
    const double shortSide = std::min(box.size.width, box.size.height);
    if (shortSide < 8) continue;
    const double aspect = longSide / shortSide;
    if (aspect < kMinAspect || aspect > kMaxAspect) continue;
    std::vector<cv::Point> hull;
    cv::convexHull(contour, hull);
    const double fill = cv::contourArea(hull) / box.size.area();
    if (fill < 0.8) continue;
    cv::Mat inside = cv::Mat::zeros(small.size(), CV_8UC1);
    cv::fillConvexPoly(inside, hull, cv::Scalar(255));
    const double insideCount = std::max(1, cv::countNonZero(inside));
    const double yellowShare = cv::countNonZero(yellow & inside) / insideCount;
    const double plateShare = cv::countNonZero(plateLike & inside) / insideCount;
    // Washed-out pixels can help reach 45 percent, but a fifth must be real yellow, so a plain
    // white sign is rejected.
    if (yellowShare < 0.2 || plateShare < 0.45) continue;
    PlateRegion region;
    auto quad = QuadOf(contour, box);
    for (auto& p : quad) p *= 1.0 / scale;
    region.corners = OrderCorners(quad);
    region.shapeScore = 0.6 * Closeness(aspect, 4.5, 1.2) + 0.4 * std::clamp((fill - 0.8) / 0.15, 0.0, 1.0);
    region.colourScore = std::clamp(plateShare, 0.0, 1.0);
    regions.push_back(region);
  }
  std::sort(regions.begin(), regions.end(), [](const PlateRegion& a, const PlateRegion& b) {
    return a.shapeScore * a.colourScore > b.shapeScore * b.colourScore;
  });
  // Edges trace a plate twice (outside and inside its border): keep one.
  std::vector<PlateRegion> distinct;
  // Relies on the sorting above: the first of several overlapping outlines is the best scored and
  // stays. Around a kept plate 200 pixels long, centres nearer than 20 pixels count as the same.
  for (const PlateRegion& region : regions) {
    const cv::Point2f centre = (region.corners[0] + region.corners[2]) * 0.5f;
    const bool seen = std::any_of(distinct.begin(), distinct.end(), [&](const PlateRegion& other) {
      const cv::Point2f otherCentre = (other.corners[0] + other.corners[2]) * 0.5f;
      return Distance(centre, otherCentre) < 0.1 * Distance(other.corners[0], other.corners[1]);
    });
    if (!seen) distinct.push_back(region);
    if (distinct.size() == kMaxRegions) break;
  }
  return distinct;
}

cv::Mat StraightenRegion(const cv::Mat& bgr, const PlateRegion& region, Orientation orientation, int height) {
  const auto c = InOrientation(region, orientation);
  const double longSide = (Distance(c[0], c[1]) + Distance(c[2], c[3])) / 2;
  const double shortSide = std::max(1.0, (Distance(c[1], c[2]) + Distance(c[3], c[0])) / 2);
  // Undoes some foreshortening: a region of aspect 2.6 at height 60 is stretched to 216 pixels
  // wide, as if it were 3.6.
  const double aspect = std::clamp(longSide / shortSide, 3.6, 5.6);
  const int width = static_cast<int>(std::lround(height * aspect));
  const cv::Point2f target[4] = {{0, 0}, {float(width), 0}, {float(width), float(height)}, {0, float(height)}};
  const cv::Mat transform = cv::getPerspectiveTransform(c.data(), target);
  cv::Mat straight;
  cv::warpPerspective(bgr, straight, transform, cv::Size(width, height), cv::INTER_LINEAR, cv::BORDER_REPLICATE);
  return straight;
}

cv::Mat StraightenWithMargin(const cv::Mat& bgr, const PlateRegion& region, Orientation orientation, int height,
                             double along, double across) {
  PlateRegion oriented = region;
  oriented.corners = InOrientation(region, orientation);
  // The margin is added in plate coordinates, so it follows the plate's perspective and not the
  // photo's axes.
  const cv::Mat plateToPhoto = PlateToPhoto(oriented.corners);
  std::vector<cv::Point2f> unit = {{float(-along), float(-across)},
                                   {float(1 + along), float(-across)},
                                   {float(1 + along), float(1 + across)},
                                   {float(-along), float(1 + across)}};
  std::vector<cv::Point2f> wider;
  cv::perspectiveTransform(unit, wider, plateToPhoto);
  const auto& c = oriented.corners;
  const double longSide = (Distance(c[0], c[1]) + Distance(c[2], c[3])) / 2;
  const double shortSide = std::max(1.0, (Distance(c[1], c[2]) + Distance(c[3], c[0])) / 2);
  const double aspect = std::clamp(longSide / shortSide, 3.0, 6.0);
  // At height 60 and aspect 4.5, margins of 0.1 along and 0.25 across give a picture of 324 by 90.
  const int width = static_cast<int>(std::lround(height * aspect * (1 + 2 * along)));
  const int tall = static_cast<int>(std::lround(height * (1 + 2 * across)));
  const cv::Point2f target[4] = {{0, 0}, {float(width), 0}, {float(width), float(tall)}, {0, float(tall)}};
  const cv::Mat transform = cv::getPerspectiveTransform(wider.data(), target);
  cv::Mat straight;
  cv::warpPerspective(bgr, straight, transform, cv::Size(width, tall), cv::INTER_LINEAR, cv::BORDER_REPLICATE);
  return straight;
}

BlueStripEnd FindBlueStrip(const cv::Mat& bgr, const PlateRegion& region) {
  const cv::Mat plateToPhoto = PlateToPhoto(region.corners);
  constexpr double kBlue = 0.35;
  // A strip is blue beside the plate's end but not above or below it,
  // where a blue car or sign would be blue too.
  const auto stripAt = [&](double uFrom, double uTo) {
    return BlueShare(bgr, plateToPhoto, uFrom, uTo, 0.15, 0.85) >= kBlue &&
           BlueShare(bgr, plateToPhoto, uFrom, uTo, -0.6, -0.15) < kBlue &&
           BlueShare(bgr, plateToPhoto, uFrom, uTo, 1.15, 1.6) < kBlue;
  };
  // The ranges start 0.01 outside the region so that its blurred edge is left out.
  const bool before = stripAt(-kStripDepth, -0.01);
  const bool after = stripAt(1.01, 1.0 + kStripDepth);
  // Blue at both ends or at neither does not tell which way up the plate is.
  if (before == after) return {};
  return {true, before ? Orientation::kAsFound : Orientation::kTurned};
}

}  // namespace platereader
