#include "plate_characters.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <optional>

#include <opencv2/imgproc.hpp>

namespace platereader {

namespace {

// Rows are searched on a copy no larger than this: the smallest plates'
// digits are only about 22 pixels high in a phone's photo.
constexpr int kSearchSide = 1280;
// Ink is what is this much darker than the mean around it: clearly, and
// again faintly for a plate in deep shade or under glare.
constexpr int kInkWindow = 31;
constexpr double kInkOffsets[] = {10, 5};
// Character heights in search pixels.
constexpr int kLowestGlyph = 12;
constexpr int kTallestGlyph = 140;
// A row holds the plate's 7 or 8 digits; one may be lost to the border or
// a frame it touches, and a screw or a piece of the frame may join it.
constexpr std::size_t kFewestInRow = 6;
constexpr std::size_t kMostInRow = 10;
constexpr std::size_t kMaxRegions = 4;
// Neighbours in a row: heights within this ratio, tops and bottoms within
// this share of the height, the gap between them at most this share.
constexpr double kHeightRatio = 1.25;
constexpr double kLineShare = 0.3;
constexpr double kWidestGap = 1.1;
// Narrower than this share of its height, a piece at a row's end is a line.
constexpr double kThinnest = 0.2;
// Every character of a row is within this share of the row's median height.
constexpr double kHeightSpread = 0.25;
// A plate's digits are 76 mm high on its 110 mm: 17 mm above and below.
constexpr double kMarginAcross = 17.0 / 76;
// Along, the region reaches this share of a character's height beyond the
// row's ends.
constexpr double kMarginAlong = 0.3;
// The ground between and around the characters is this much brighter than
// their ink, and even: its spread is at most this share of that contrast.
constexpr double kLeastContrast = 20;
constexpr double kMostGroundSpread = 0.35;
constexpr double kStrokeCore = 0.25;

// A connected piece of ink in row coordinates: x along the row, y across it.
struct Glyph {
  float x0 = 0, x1 = 0, y0 = 0, y1 = 0;
  float fill = 0;  // the share of its box that is ink
  [[nodiscard]] float Height() const { return y1 - y0; }
  [[nodiscard]] float Width() const { return x1 - x0; }
  [[nodiscard]] float Middle() const { return (x0 + x1) / 2; }
};

// A character's box: not a speck, not a bar, not a blot.
bool LooksLikeCharacter(const Glyph& g) {
  const float h = g.Height();
  return h >= kLowestGlyph && h <= kTallestGlyph && g.Width() >= 2 && g.Width() <= 1.1f * h && g.fill >= 0.12f &&
         g.fill <= 0.9f;
}

// The components of `ink` as glyphs along rows (`across` false) or along
// columns (the photo turned by a quarter).
std::vector<Glyph> GlyphsOf(const cv::Mat& stats, bool across, cv::Size size) {
  std::vector<Glyph> glyphs;
  for (int i = 1; i < stats.rows; ++i) {
    const int left = stats.at<int>(i, cv::CC_STAT_LEFT);
    const int top = stats.at<int>(i, cv::CC_STAT_TOP);
    const int width = stats.at<int>(i, cv::CC_STAT_WIDTH);
    const int height = stats.at<int>(i, cv::CC_STAT_HEIGHT);
    if (left == 0 || top == 0 || left + width >= size.width || top + height >= size.height) continue;
    Glyph g;
    if (across) {
      g = {float(top), float(top + height), float(left), float(left + width), 0};
    } else {
      g = {float(left), float(left + width), float(top), float(top + height), 0};
    }
    g.fill = static_cast<float>(stats.at<int>(i, cv::CC_STAT_AREA)) / float(width * height);
    if (LooksLikeCharacter(g)) glyphs.push_back(g);
  }
  std::sort(glyphs.begin(), glyphs.end(), [](const Glyph& a, const Glyph& b) { return a.x0 < b.x0; });
  return glyphs;
}

bool AreNeighbours(const Glyph& a, const Glyph& b) {
  const float h = std::max(a.Height(), b.Height());
  const float ratio = h / std::min(a.Height(), b.Height());
  const float gap = b.x0 - a.x1;
  return ratio <= kHeightRatio && gap >= -0.05f * h && gap <= kWidestGap * h &&
         std::abs(a.y0 - b.y0) <= kLineShare * h && std::abs(a.y1 - b.y1) <= kLineShare * h;
}

// Chains of neighbours, each glyph followed by the nearest one after it.
std::vector<std::vector<std::size_t>> RowsOf(const std::vector<Glyph>& glyphs) {
  const std::size_t n = glyphs.size();
  std::vector<std::ptrdiff_t> next(n, -1);
  std::vector<bool> followsOne(n, false);
  for (std::size_t i = 0; i < n; ++i) {
    const float reach = glyphs[i].x1 + kWidestGap * kHeightRatio * glyphs[i].Height();
    for (std::size_t j = i + 1; j < n && glyphs[j].x0 <= reach; ++j) {
      if (followsOne[j] || !AreNeighbours(glyphs[i], glyphs[j])) continue;
      next[i] = static_cast<std::ptrdiff_t>(j);
      followsOne[j] = true;
      break;
    }
  }
  std::vector<std::vector<std::size_t>> rows;
  for (std::size_t i = 0; i < n; ++i) {
    if (followsOne[i] || next[i] < 0) continue;
    std::vector<std::size_t> row;
    for (std::ptrdiff_t k = static_cast<std::ptrdiff_t>(i); k >= 0; k = next[static_cast<std::size_t>(k)]) {
      row.push_back(static_cast<std::size_t>(k));
    }
    // The border's ends (and a frame's) are thin pieces at the row's ends.
    const auto thin = [&](std::size_t k) { return glyphs[k].Width() < kThinnest * glyphs[k].Height(); };
    while (!row.empty() && thin(row.back())) row.pop_back();
    std::size_t first = 0;
    while (first < row.size() && thin(row[first])) ++first;
    row.erase(row.begin(), row.begin() + static_cast<long>(first));
    if (row.size() >= kFewestInRow && row.size() <= kMostInRow) rows.push_back(std::move(row));
  }
  return rows;
}

// A line y = a + b x through points, by least squares.
struct Line {
  double a = 0;
  double b = 0;
  [[nodiscard]] double At(double x) const { return a + b * x; }
};

Line FitLine(const std::vector<cv::Point2d>& points) {
  double sx = 0, sy = 0, sxx = 0, sxy = 0;
  for (const auto& p : points) {
    sx += p.x;
    sy += p.y;
    sxx += p.x * p.x;
    sxy += p.x * p.y;
  }
  const double n = static_cast<double>(points.size());
  const double d = n * sxx - sx * sx;
  if (n == 0) return {};
  if (std::abs(d) < 1e-9) return {sy / n, 0};
  const double b = (n * sxy - sx * sy) / d;
  return {(sy - b * sx) / n, b};
}

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::nth_element(values.begin(), values.begin() + static_cast<long>(values.size() / 2), values.end());
  return values[values.size() / 2];
}

struct Row {
  std::array<cv::Point2f, 4> corners;  // in row coordinates, clockwise from the top left
  double height = 0;                   // the characters' median height
  double evenness = 0;                 // 0 to 1: how even their heights are
};

// The row's outline with the plate's margins, or nothing when its
// characters are not of one height or are bars rather than characters.
std::optional<Row> OutlineRow(const std::vector<Glyph>& glyphs, const std::vector<std::size_t>& members) {
  std::vector<double> heights;
  int shaped = 0;
  for (const std::size_t i : members) {
    heights.push_back(glyphs[i].Height());
    // A digit other than a 1 is at least this wide and not solid.
    shaped += glyphs[i].Width() >= 0.3f * glyphs[i].Height() && glyphs[i].fill <= 0.75f;
  }
  const double height = Median(heights);
  double spread = 0;
  for (const double h : heights) spread = std::max(spread, std::abs(h - height) / height);
  if (spread > kHeightSpread || 2 * shaped < static_cast<int>(members.size())) return std::nullopt;
  std::vector<cv::Point2d> tops, bottoms;
  for (const std::size_t i : members) {
    tops.emplace_back(glyphs[i].Middle(), glyphs[i].y0);
    bottoms.emplace_back(glyphs[i].Middle(), glyphs[i].y1);
  }
  const Line top = FitLine(tops);
  const Line bottom = FitLine(bottoms);
  const Glyph& first = glyphs[members.front()];
  const Glyph& last = glyphs[members.back()];
  const double left = first.x0 - kMarginAlong * first.Height();
  const double right = last.x1 + kMarginAlong * last.Height();
  const auto corner = [&](double x, bool upper) {
    const double h = std::max(1.0, bottom.At(x) - top.At(x));
    const double y = upper ? top.At(x) - kMarginAcross * h : bottom.At(x) + kMarginAcross * h;
    return cv::Point2f(static_cast<float>(x), static_cast<float>(y));
  };
  Row row;
  row.corners = {corner(left, true), corner(right, true), corner(right, false), corner(left, false)};
  row.height = height;
  row.evenness = 1 - spread / kHeightSpread;
  return row;
}

// The value below which `share` of the masked pixels lie.
double Percentile(const cv::Mat& grey, const cv::Mat& mask, double share) {
  std::array<int, 256> histogram{};
  int total = 0;
  for (int y = 0; y < grey.rows; ++y) {
    const auto* g = grey.ptr<std::uint8_t>(y);
    const auto* m = mask.ptr<std::uint8_t>(y);
    for (int x = 0; x < grey.cols; ++x) {
      if (m[x] == 0) continue;
      ++histogram[g[x]];
      ++total;
    }
  }
  const double wanted = share * total;
  int seen = 0;
  for (int v = 0; v < 256; ++v) {
    seen += histogram[static_cast<std::size_t>(v)];
    if (seen >= wanted) return v;
  }
  return 255;
}

// Whether the row stands on a plate's ground: between and around the
// characters, clearly brighter than their ink and even.
bool OnEvenGround(const cv::Mat& grey, const cv::Mat& ink, const std::array<cv::Point2f, 4>& outline) {
  std::vector<cv::Point> polygon;
  for (const auto& p : outline) polygon.emplace_back(cvRound(p.x), cvRound(p.y));
  const cv::Rect box = cv::boundingRect(polygon) & cv::Rect(0, 0, grey.cols, grey.rows);
  if (box.width < 8 || box.height < 8) return false;
  cv::Mat inside = cv::Mat::zeros(box.size(), CV_8UC1);
  std::vector<cv::Point> shifted;
  for (const auto& p : polygon) shifted.push_back(p - box.tl());
  cv::fillConvexPoly(inside, shifted, cv::Scalar(255));
  cv::Mat inked;
  cv::dilate(ink(box), inked, cv::getStructuringElement(cv::MORPH_RECT, cv::Size(3, 3)));
  const cv::Mat ground = inside & ~inked;
  const cv::Mat strokes = inside & ink(box);
  if (cv::countNonZero(ground) < 16 || cv::countNonZero(strokes) < 16) return false;
  cv::Scalar groundMean, groundSpread;
  cv::meanStdDev(grey(box), groundMean, groundSpread, ground);
  // The strokes' edges are blurred towards the ground: their dark core counts.
  const double groundMedian = Percentile(grey(box), ground, 0.5);
  const double contrast = groundMedian - Percentile(grey(box), strokes, kStrokeCore);
  return contrast >= kLeastContrast && groundSpread[0] <= kMostGroundSpread * contrast;
}

double Closeness(double value, double target, double spread) {
  const double d = (value - target) / spread;
  return std::exp(-d * d);
}

// The rows found in one ink map, their outlines in photo pixels.
void FindRows(const cv::Mat& grey, const cv::Mat& ink, double scale, std::vector<CharacterRow>& found) {
  cv::Mat labels, stats, centroids;
  cv::connectedComponentsWithStats(ink, labels, stats, centroids, 8, CV_32S);
  for (const bool across : {false, true}) {
    const std::vector<Glyph> glyphs = GlyphsOf(stats, across, ink.size());
    for (const auto& members : RowsOf(glyphs)) {
      const std::optional<Row> row = OutlineRow(glyphs, members);
      if (!row) continue;
      std::array<cv::Point2f, 4> outline = row->corners;
      if (across) {
        for (auto& p : outline) p = cv::Point2f(p.y, p.x);
      }
      if (!OnEvenGround(grey, ink, outline)) continue;
      for (auto& p : outline) p *= static_cast<float>(1.0 / scale);
      // Clockwise again after the swap of the axes, with a long side first.
      if (across) std::reverse(outline.begin(), outline.end());
      PlateRegion region;
      region.corners = outline;
      const double count = static_cast<double>(members.size());
      region.shapeScore = 0.5 * Closeness(count, 7.5, 1.5) + 0.5 * row->evenness;
      region.colourScore = 0;
      found.push_back({region, members.size()});
    }
  }
}

double Distance(cv::Point2f a, cv::Point2f b) { return std::hypot(a.x - b.x, a.y - b.y); }

}  // namespace

std::vector<CharacterRow> FindPlatesByCharacters(const cv::Mat& bgr) {
  std::vector<CharacterRow> rows;
  if (bgr.empty() || bgr.type() != CV_8UC3 || std::min(bgr.cols, bgr.rows) < 2 * kLowestGlyph) return rows;
  const double scale = std::min(1.0, double(kSearchSide) / std::max(bgr.cols, bgr.rows));
  cv::Mat small;
  if (scale < 1.0) {
    cv::resize(bgr, small, cv::Size(), scale, scale, cv::INTER_AREA);
  } else {
    small = bgr;
  }
  cv::Mat grey;
  cv::cvtColor(small, grey, cv::COLOR_BGR2GRAY);
  cv::GaussianBlur(grey, grey, cv::Size(3, 3), 0);
  std::vector<CharacterRow> found;
  for (const double offset : kInkOffsets) {
    cv::Mat ink;
    cv::adaptiveThreshold(grey, ink, 255, cv::ADAPTIVE_THRESH_MEAN_C, cv::THRESH_BINARY_INV, kInkWindow, offset);
    FindRows(grey, ink, scale, found);
  }
  std::stable_sort(found.begin(), found.end(), [](const CharacterRow& a, const CharacterRow& b) {
    return a.region.shapeScore > b.region.shapeScore;
  });
  // Both ink maps may find the same row: keep it once.
  for (const CharacterRow& row : found) {
    const auto& c = row.region.corners;
    const cv::Point2f centre = (c[0] + c[2]) * 0.5f;
    const bool seen = std::any_of(rows.begin(), rows.end(), [&](const CharacterRow& other) {
      const auto& o = other.region.corners;
      return Distance(centre, (o[0] + o[2]) * 0.5f) < 0.1 * Distance(o[0], o[1]);
    });
    if (!seen) rows.push_back(row);
    if (rows.size() == kMaxRegions) break;
  }
  return rows;
}

}  // namespace platereader
