/*
 * Lays out a plate in millimetres and rounds to pixels just before drawing. DrawPlate paints the
 * ground, the border and the optional strip, then fits the digits and dashes into the space left
 * and stamps each glyph in ink. The random helpers supply a number and a look for it, and
 * FramePlate can put the finished image into a larger one with a rim and screws. Later shapes
 * cover earlier ones, so the drawing order matters.
 */
#include "plate_drawing.h"

#include "plate_font.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <opencv2/imgproc.hpp>

namespace plategen {

namespace {

// The border covers 1.5 to 5.5 mm from the edge.
constexpr double kBorderInsetMm = 1.5;
constexpr double kBorderWidthMm = 4;
constexpr double kStripLeftMm = 4;
constexpr double kStripRightMm = 50;
// Digits run from 17 to 93 mm on a plate 110 mm high, which leaves 17 mm above and below.
constexpr double kDigitTopMm = 17;
constexpr double kDigitHeightMm = 76;
// In digit widths: a dash cell, and the gap between any two cells.
constexpr double kDashCell = 0.55;
// DrawPlate uses this gap both to measure the row and to step along it.
constexpr double kGap = 0.12;

// Lays `coverage` (0..255) of colour `ink` over `image` inside `box`.
void Stamp(cv::Mat& image, const cv::Mat& coverage, const cv::Rect& box, const cv::Scalar& ink) {
  // A box may reach past the image; only the common part is drawn. `coverage` must have the box's
  // size, since it is read at positions relative to the box and not to the clipped part.
  const cv::Rect clipped = box & cv::Rect(0, 0, image.cols, image.rows);
  if (clipped.empty()) return;
  const cv::Mat& fitted = coverage;  // already cell-sized
  for (int y = clipped.y; y < clipped.br().y; ++y) {
    auto* row = image.ptr<cv::Vec3b>(y);
    const auto* alpha = fitted.ptr<std::uint8_t>(y - box.y);
    for (int x = clipped.x; x < clipped.br().x; ++x) {
      const double a = alpha[x - box.x] / 255.0;
      // Half coverage mixes evenly: 205 in the ground and 25 in the ink give 115, which keeps the
      // glyph edges smooth.
      for (int ch = 0; ch < 3; ++ch) row[x][ch] = cv::saturate_cast<std::uint8_t>(row[x][ch] * (1 - a) + ink[ch] * a);
    }
  }
}

}  // namespace

// Leaves edgeDigits at its default of false; a caller that wants such a plate sets it afterwards.
PlateLook RandomPlateLook(RandomSource& random) {
  PlateLook look;
  look.blueStrip = random.Chance(0.75);
  look.strokeShare = random.Uniform(0.17, 0.23);
  look.yellow = cv::Scalar(random.Uniform(0, 40), random.Uniform(185, 215), random.Uniform(235, 255));
  // One value for all three channels keeps the ink a neutral grey.
  const double ink = random.Uniform(10, 45);
  look.ink = cv::Scalar(ink, ink, ink);
  look.font = random.Pick(std::vector<PlateFont>(kAllFonts.begin(), kAllFonts.end()));
  return look;
}

std::string PrintedLayout(const std::string& digits) {
  if (digits.size() == 7) return digits.substr(0, 2) + "-" + digits.substr(2, 3) + "-" + digits.substr(5);
  if (digits.size() == 8) return digits.substr(0, 3) + "-" + digits.substr(3, 2) + "-" + digits.substr(5);
  return digits;
}

std::string RandomPlateNumber(RandomSource& random) {
  const int length = random.Chance(0.5) ? 7 : 8;
  std::string digits;
  // Leading zeros can occur, so the number has to remain a string.
  for (int i = 0; i < length; ++i) digits += static_cast<char>('0' + random.Int(0, 9));
  return digits;
}

cv::Mat DrawPlate(const std::string& digits, const PlateLook& look, double pixelsPerMm) {
  const auto px = [pixelsPerMm](double mm) { return static_cast<int>(std::lround(mm * pixelsPerMm)); };
  cv::Mat plate(px(kPlateHeightMm), px(kPlateWidthMm), CV_8UC3, look.yellow);
  // A thick line spreads to both sides of its path, so the path runs through the border's middle,
  // 3.5 mm in, or 7 pixels at 2 pixels per mm.
  const int inset = px(kBorderInsetMm + kBorderWidthMm / 2);
  cv::rectangle(plate, cv::Point(inset, inset), cv::Point(plate.cols - 1 - inset, plate.rows - 1 - inset), look.ink,
                std::max(1, px(kBorderWidthMm)), cv::LINE_AA);

  double left = 12;
  if (look.blueStrip) {
    const double stripTop = kBorderInsetMm + kBorderWidthMm;
    // The strip starts at 4 mm, under the border's inner edge at 5.5 mm, so no yellow shows
    // between them.
    cv::rectangle(plate, cv::Point(px(kStripLeftMm), px(stripTop)),
                  cv::Point(px(kStripRightMm), px(kPlateHeightMm - stripTop)), cv::Scalar(150, 55, 5), cv::FILLED);
    const cv::Scalar white(245, 245, 245);
    cv::putText(plate, "IL", cv::Point(px(13), px(96)), cv::FONT_HERSHEY_SIMPLEX, 0.045 * pixelsPerMm * 12, white,
                std::max(1, px(2.5)), cv::LINE_AA);
    cv::rectangle(plate, cv::Point(px(15), px(15)), cv::Point(px(39), px(33)), white, std::max(1, px(1.5)));
    left = kStripRightMm + 8;
  }
  double right = kPlateWidthMm - 12;
  if (look.edgeDigits) {
    // The digits then run from 51.5 mm beside the strip, or 7 mm without it, to 513.5 mm, just
    // short of the border at 514.5.
    left = look.blueStrip ? kStripRightMm + 1.5 : kBorderInsetMm + kBorderWidthMm + 1.5;
    right = kPlateWidthMm - kBorderInsetMm - kBorderWidthMm - 1;
  }

  const std::string printed = PrintedLayout(digits);
  // Measures the row in digit widths. "12-345-67" has 7 digits, 2 dashes of 0.55 and 8 gaps of
  // 0.12, together 9.06.
  double cells = 0;
  for (char c : printed) cells += c == '-' ? kDashCell : 1.0;
  cells += kGap * static_cast<double>(printed.size() - 1);
  // Edge plates stretch their digits to fill the row, as wide fonts do.
  const double widest = look.edgeDigits ? kDigitHeightMm * 0.9 : kDigitHeightMm * 0.7;
  // With the strip, 450 mm / 9.06 gives digits 49.7 mm wide. Without it, 496 mm would give 54.7,
  // so the cap of 53.2 applies and digits do not grow too wide for their height.
  const double digitWidth = std::min((right - left) / cells, widest);
  // Whatever the cap leaves over is split evenly, about 7 mm a side in the case without the strip.
  double x = left + ((right - left) - cells * digitWidth) / 2;
  for (char c : printed) {
    if (c == '-') {
      const double dashWidth = kDashCell * digitWidth * 0.8;
      const double dashX = x + (kDashCell * digitWidth - dashWidth) / 2;
      // From 45 to 55 percent of the digit height, so the dash is centred on the plate at 55 mm.
      const double dashY = kDigitTopMm + kDigitHeightMm * 0.45;
      cv::rectangle(plate, cv::Point(px(dashX), px(dashY)),
                    cv::Point(px(dashX + dashWidth), px(dashY + kDigitHeightMm * 0.1)), look.ink, cv::FILLED);
      // Each step must match what the cell added to `cells`, or the row would no longer end where
      // it was fitted.
      x += (kDashCell + kGap) * digitWidth;
      continue;
    }
    const cv::Rect box(px(x), px(kDigitTopMm), px(digitWidth), px(kDigitHeightMm));
    // The glyph is drawn at the size of the rounded box, as Stamp requires.
    Stamp(plate, DrawDigit(c, box.size(), look.strokeShare, look.font), box, look.ink);
    x += (1 + kGap) * digitWidth;
  }
  return plate;
}

FramedPlate FramePlate(const cv::Mat& plate, double pixelsPerMm, RandomSource& random) {
  // At least one pixel, so that thin parts do not vanish at a low resolution.
  const auto px = [pixelsPerMm](double mm) { return std::max(1, static_cast<int>(std::lround(mm * pixelsPerMm))); };
  const int rim = px(random.Uniform(5, 14));
  const int bottomRim = rim + (random.Chance(0.5) ? px(random.Uniform(4, 12)) : 0);  // a dealer's name strip
  const bool chrome = random.Chance(0.4);
  const cv::Scalar rimColour = chrome ? cv::Scalar::all(random.Uniform(150, 210)) : cv::Scalar::all(random.Uniform(10, 40));
  FramedPlate framed;
  framed.bgr = cv::Mat(plate.rows + rim + bottomRim, plate.cols + 2 * rim, CV_8UC3, rimColour);
  framed.plateBox = cv::Rect(rim, rim, plate.cols, plate.rows);
  // The target shares the framed image's pixels and matches the plate in size and type, so the
  // copy goes into it directly.
  plate.copyTo(framed.bgr(framed.plateBox));
  // A highlight along the rim's top edge.
  cv::line(framed.bgr, cv::Point(rim / 2, rim / 3), cv::Point(framed.bgr.cols - rim / 2, rim / 3),
           chrome ? cv::Scalar::all(245) : cv::Scalar::all(90), std::max(1, rim / 4), cv::LINE_AA);
  // Screw heads sit in the top margin, above the gaps near a quarter of the way in.
  const int radius = px(random.Uniform(3.5, 5.5));
  // Measured from the plate's top edge. The lowest centre, 11 mm, plus the largest radius, 5.5 mm,
  // gives 16.5 mm, just above the digits at 17.
  const int y = rim + px(random.Uniform(8, 11));
  const cv::Scalar metal = cv::Scalar::all(random.Uniform(140, 220));
  for (const double share : {random.Uniform(0.22, 0.3), random.Uniform(0.7, 0.78)}) {
    // The share applies to the plate's width, so the rim is added to get a position in the framed
    // image.
    const cv::Point centre(rim + static_cast<int>(share * plate.cols), y);
    cv::circle(framed.bgr, centre, radius, metal, cv::FILLED, cv::LINE_AA);
    cv::circle(framed.bgr, centre, radius, cv::Scalar::all(70), std::max(1, radius / 4), cv::LINE_AA);
    cv::line(framed.bgr, centre - cv::Point(radius * 2 / 3, 0), centre + cv::Point(radius * 2 / 3, 0), cv::Scalar::all(50),
             std::max(1, radius / 3));
  }
  return framed;
}

}  // namespace plategen
