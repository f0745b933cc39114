#include "plate_font.h"

#include <algorithm>
#include <string>
#include <vector>

#include <opencv2/imgproc.hpp>

namespace plategen {

namespace {

// Glyphs are designed in a box 100 wide and 160 high (y down); each is a
// few strokes: straight lines and elliptic arcs (OpenCV's angles, degrees
// clockwise from the +x axis).
struct Line {
  double x0, y0, x1, y1;
};
struct Arc {
  double cx, cy, rx, ry, from, to;
};
struct Glyph {
  std::vector<Line> lines;
  std::vector<Arc> arcs;
};

constexpr double kDesignWidth = 100;
constexpr double kDesignHeight = 160;

const Glyph& GlyphFor(char digit) {
  static const Glyph kGlyphs[10] = {
      // 0: a tall stadium
      {{{12, 52, 12, 108}, {88, 52, 88, 108}}, {{50, 52, 38, 40, 180, 360}, {50, 108, 38, 40, 0, 180}}},
      // 1: a stem with a flag
      {{{62, 10, 62, 150}, {62, 10, 26, 42}}, {}},
      // 2: a hook, a diagonal and a foot
      {{{78, 80, 12, 150}, {12, 150, 90, 150}}, {{50, 50, 38, 40, 180, 405}}},
      // 3: two bowls, the lower one larger
      {{}, {{50, 44, 35, 34, 195, 450}, {50, 112, 39, 38, 270, 520}}},
      // 4: open top, a bar and a stem
      {{{66, 10, 10, 112}, {10, 112, 92, 112}, {70, 62, 70, 150}}, {}},
      // 5: a flat top, a short stem and a bowl
      {{{86, 10, 20, 10}, {20, 10, 17, 76}}, {{50, 106, 39, 44, 220, 505}}},
      // 6: a bowl with a rising stroke
      {{{14, 100, 62, 10}}, {{50, 110, 38, 40, 0, 360}}},
      // 7: a flat top and a long diagonal
      {{{10, 10, 90, 10}, {90, 10, 36, 150}}, {}},
      // 8: two stacked loops
      {{}, {{50, 42, 33, 32, 0, 360}, {50, 112, 39, 38, 0, 360}}},
      // 9: the 6 turned over
      {{{86, 60, 38, 150}}, {{50, 50, 38, 40, 0, 360}}},
  };
  return kGlyphs[digit - '0'];
}

// One of OpenCV's Hershey faces, drawn large with a stroke of the wanted
// share and scaled to the cell's height; glyphs narrower than the cell (the
// "1") keep their shape and stand in its middle.
cv::Mat DrawHersheyDigit(char digit, cv::Size cell, double strokeShare, int face) {
  constexpr int kCanvas = 400;
  cv::Mat canvas = cv::Mat::zeros(kCanvas, kCanvas, CV_8UC1);
  const double scale = 7.0;
  const int thickness = std::max(1, static_cast<int>(strokeShare * 120));
  cv::putText(canvas, std::string(1, digit), cv::Point(60, 330), face, scale, cv::Scalar(255), thickness, cv::LINE_8);
  const cv::Rect ink = cv::boundingRect(canvas);
  cv::Mat coverage = cv::Mat::zeros(cell, CV_8UC1);
  if (ink.empty()) return coverage;
  // Widened a little, as plate faces are wider than these.
  const double factor = double(cell.height) / ink.height;
  const int width = std::clamp(static_cast<int>(ink.width * factor * 1.3), 1, cell.width);
  cv::Mat glyph;
  cv::resize(canvas(ink), glyph, cv::Size(width, cell.height), 0, 0, cv::INTER_AREA);
  glyph.copyTo(coverage(cv::Rect((cell.width - width) / 2, 0, width, cell.height)));
  return coverage;
}

}  // namespace

std::string_view FontName(PlateFont font) {
  switch (font) {
    case PlateFont::kRoadSign: return "road-sign";
    case PlateFont::kPlainSans: return "plain-sans";
    case PlateFont::kDoubleStroke: return "double-stroke";
  }
  return "road-sign";
}

cv::Mat DrawDigit(char digit, cv::Size cell, double strokeShare, PlateFont font) {
  cv::Mat coverage = cv::Mat::zeros(cell, CV_8UC1);
  if (digit < '0' || digit > '9' || cell.width < 2 || cell.height < 2) return coverage;
  if (font == PlateFont::kPlainSans) return DrawHersheyDigit(digit, cell, strokeShare, cv::FONT_HERSHEY_SIMPLEX);
  if (font == PlateFont::kDoubleStroke) return DrawHersheyDigit(digit, cell, strokeShare, cv::FONT_HERSHEY_DUPLEX);
  // Drawn four times larger, then reduced: smooth edges at any size.
  constexpr int kOversample = 4;
  const cv::Size big(cell.width * kOversample, cell.height * kOversample);
  const double stroke = std::max(1.0, strokeShare * big.width);
  const double sx = (big.width - stroke) / kDesignWidth;
  const double sy = (big.height - stroke) / kDesignHeight;
  const auto at = [&](double x, double y) {
    return cv::Point(static_cast<int>(stroke / 2 + x * sx), static_cast<int>(stroke / 2 + y * sy));
  };
  cv::Mat canvas = cv::Mat::zeros(big, CV_8UC1);
  const int thickness = static_cast<int>(stroke);
  const Glyph& glyph = GlyphFor(digit);
  for (const Line& line : glyph.lines) {
    cv::line(canvas, at(line.x0, line.y0), at(line.x1, line.y1), cv::Scalar(255), thickness, cv::LINE_8);
  }
  for (const Arc& arc : glyph.arcs) {
    std::vector<cv::Point> points;
    cv::ellipse2Poly(at(arc.cx, arc.cy), cv::Size(static_cast<int>(arc.rx * sx), static_cast<int>(arc.ry * sy)), 0,
                     static_cast<int>(arc.from), static_cast<int>(arc.to), 3, points);
    for (std::size_t i = 1; i < points.size(); ++i) {
      cv::line(canvas, points[i - 1], points[i], cv::Scalar(255), thickness, cv::LINE_8);
    }
  }
  cv::resize(canvas, coverage, cell, 0, 0, cv::INTER_AREA);
  return coverage;
}

}  // namespace plategen
