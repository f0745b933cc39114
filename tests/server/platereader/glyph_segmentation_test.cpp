// Digits are found before anything is read: every digit of a plate, the
// ones against the blue strip and the border among them, in every font;
// the printed grouping checked.
#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include <string>

#include "glyph_segmentation.h"
#include "plate_drawing.h"
#include "plate_font.h"

namespace platereader {
namespace {

// Checks glyph finding in two halves. The first draws plates with the generator, brings them to
// the shape of a straightened plate and runs SegmentGlyphs on them in each font. The second builds
// Segmentation values by hand, so that HasPrintedGrouping is tested without any image. The height
// is shared by the drawing helper and the call to SegmentGlyphs, which must agree on it.
constexpr int kPlateHeight = 60;

// A flat plate as the reader straightens it: `kPlateHeight` high, with a
// grey margin around it.
cv::Mat Straightened(const std::string& digits, const plategen::PlateLook& look) {
  const cv::Mat plate = plategen::DrawPlate(digits, look, 2.0);
  cv::Mat sized;
  // The multiplication comes before the integer division to keep the proportions: a 1040 by 220
  // drawing becomes 283 wide, whereas dividing first would give 4 * 60 = 240.
  cv::resize(plate, sized, cv::Size(plate.cols * kPlateHeight / plate.rows, kPlateHeight), 0, 0, cv::INTER_AREA);
  cv::Mat framed;
  // For a plate 283 wide the margins are 7 rows above and below and 19 columns at each side, so
  // the framed image is 321 by 74.
  const int across = kPlateHeight * 12 / 100;
  const int along = sized.cols * 7 / 100;
  cv::copyMakeBorder(sized, framed, across, across, along, along, cv::BORDER_CONSTANT, cv::Scalar(120, 120, 120));
  cv::GaussianBlur(framed, framed, cv::Size(3, 3), 0.8);
  return framed;
}

struct PlateCase {
  const char* digits;
  bool edgeDigits;
  bool blueStrip;
};

class SegmentationTest : public ::testing::TestWithParam<PlateCase> {};

TEST_P(SegmentationTest, FindsEveryDigitInThePrintedGroupingInEachFont) {
  const PlateCase& c = GetParam();
  for (const plategen::PlateFont font : plategen::kAllFonts) {
    plategen::PlateLook look;
    look.font = font;
    look.edgeDigits = c.edgeDigits;
    look.blueStrip = c.blueStrip;
    // The height passed is that of the plate, 60, and not that of the framed image, which the
    // margins make taller.
    const Segmentation found = SegmentGlyphs(Straightened(c.digits, look), kPlateHeight);
    EXPECT_EQ(found.glyphs.size(), std::string(c.digits).size()) << plategen::FontName(font);
    EXPECT_TRUE(HasPrintedGrouping(found)) << plategen::FontName(font);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Plates, SegmentationTest,
    ::testing::Values(PlateCase{"1234567", false, true}, PlateCase{"12345678", false, true},
                      PlateCase{"12533662", true, true}, PlateCase{"80611103", true, false},
                      PlateCase{"1806613", true, true}, PlateCase{"1111111", false, false}),
    [](const ::testing::TestParamInfo<PlateCase>& info) {
      // The flags are part of the name, as in 12533662AtTheEdgesWithStrip, so the same digits can
      // be used again with another look.
      return std::string(info.param.digits) + (info.param.edgeDigits ? "AtTheEdges" : "") +
             (info.param.blueStrip ? "WithStrip" : "");
    });

// Glare or a crack in the paint cuts a digit from top to bottom: its two
// halves (of an 8, a 0) are one digit still, in each font, never two
// narrow ones.
TEST(Segmentation, KeepsADigitCutFromTopToBottomWhole) {
  for (const plategen::PlateFont font : plategen::kAllFonts) {
    for (const std::size_t cut : {std::size_t{2}, std::size_t{3}, std::size_t{6}}) {
      plategen::PlateLook look;
      look.font = font;
      cv::Mat plate = Straightened("84805787", look);
      const Segmentation whole = SegmentGlyphs(plate, kPlateHeight);
      ASSERT_EQ(whole.glyphs.size(), 8u) << plategen::FontName(font);
      const cv::Rect digit = whole.glyphs[cut];
      const cv::Vec3b paper = plate.at<cv::Vec3b>(digit.y - 2, digit.x + digit.width / 2);
      plate(cv::Rect(digit.x + digit.width / 2 - 1, 0, 2, plate.rows)).setTo(paper);
      const Segmentation found = SegmentGlyphs(plate, kPlateHeight);
      const std::string where = std::string(plategen::FontName(font)) + " digit " + std::to_string(cut);
      ASSERT_EQ(found.glyphs.size(), 8u) << where;
      EXPECT_LE(std::abs(found.glyphs[cut].x - digit.x), 2) << where;
      EXPECT_LE(std::abs(found.glyphs[cut].br().x - digit.br().x), 2) << where;
      EXPECT_TRUE(HasPrintedGrouping(found)) << where;
    }
  }
}

// A straightening that missed the plate's perspective leaves its ends
// leaning: the digits against them, in each font, are still found whole.
TEST(Segmentation, FindsTheDigitsAgainstLeaningEnds) {
  for (const double lean : {-0.1, 0.1}) {
    for (const plategen::PlateFont font : plategen::kAllFonts) {
      for (const char* digits : {"12533662", "3388886", "80611103"}) {
        plategen::PlateLook look;
        look.font = font;
        look.edgeDigits = true;
        look.blueStrip = false;
        const cv::Mat upright = Straightened(digits, look);
        const cv::Mat shear = (cv::Mat_<double>(2, 3) << 1, lean, -lean * upright.rows / 2.0, 0, 1, 0);
        cv::Mat leaning;
        cv::warpAffine(upright, leaning, shear, upright.size(), cv::INTER_LINEAR, cv::BORDER_REPLICATE);
        const Segmentation found = SegmentGlyphs(leaning, kPlateHeight);
        EXPECT_EQ(found.glyphs.size(), std::string(digits).size()) << digits << " " << plategen::FontName(font) << " lean " << lean;
        EXPECT_TRUE(HasPrintedGrouping(found)) << digits << " " << plategen::FontName(font) << " lean " << lean;
      }
    }
  }
}

// Builds a row of equal boxes, 10 apart, with a dash after each listed glyph. Positions count from
// zero and must be below the number of digits, as they index dashAfter directly.
Segmentation Grouped(std::size_t digits, std::vector<std::size_t> dashesAfter) {
  Segmentation s;
  for (std::size_t i = 0; i < digits; ++i) s.glyphs.emplace_back(static_cast<int>(i) * 10, 0, 8, 20);
  s.dashAfter.assign(digits, false);
  for (const std::size_t i : dashesAfter) s.dashAfter[i] = true;
  return s;
}

TEST(PrintedGrouping, OnlySevenAsTwoThreeTwoAndEightAsThreeTwoThree) {
  // A dash after glyphs 1 and 4 splits seven digits into 2, 3 and 2.
  EXPECT_TRUE(HasPrintedGrouping(Grouped(7, {1, 4})));
  EXPECT_TRUE(HasPrintedGrouping(Grouped(8, {2, 4})));
  EXPECT_FALSE(HasPrintedGrouping(Grouped(7, {2, 4})));  // an 8-digit plate that lost a digit
  EXPECT_FALSE(HasPrintedGrouping(Grouped(8, {1, 4})));
  EXPECT_FALSE(HasPrintedGrouping(Grouped(7, {1})));
  EXPECT_FALSE(HasPrintedGrouping(Grouped(7, {1, 3, 4})));
  EXPECT_FALSE(HasPrintedGrouping(Grouped(6, {1, 3})));
  // Even groups of 3-3-3 are refused, as are the 2-2-2 of six digits above.
  EXPECT_FALSE(HasPrintedGrouping(Grouped(9, {2, 5})));
  EXPECT_FALSE(HasPrintedGrouping(Segmentation{}));
}

}  // namespace
}  // namespace platereader
