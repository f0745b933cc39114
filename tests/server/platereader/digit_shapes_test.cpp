// The outline tells a 3 from a 5 where the OCR confuses them, in every
// font and stroke width, and never one for the other.
#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include <string>

#include "digit_shapes.h"
#include "plate_font.h"

namespace platereader {
namespace {

// The digit's ink cut to its own box, as segmentation gives it.
cv::Mat GlyphInk(char digit, plategen::PlateFont font, double strokeShare, cv::Size cell) {
  cv::Mat coverage = plategen::DrawDigit(digit, cell, strokeShare, font);
  cv::Mat ink = coverage > 127;
  return ink(cv::boundingRect(ink)).clone();
}

// Tesseract confuses the flat-topped 3 with a 5; a round 3 it reads well,
// and its bowl reaching left may leave the outline undecided, never a 5.
TEST(ThreeOrFive, TellsEachFromTheOtherInEveryFontAndStroke) {
  for (const plategen::PlateFont font : plategen::kAllFonts) {
    const bool flatThree = font != plategen::PlateFont::kRoadSign;
    for (const double stroke : {0.12, 0.18, 0.25}) {
      for (const cv::Size cell : {cv::Size(24, 40), cv::Size(36, 60)}) {
        const std::string where = std::string(plategen::FontName(font)) + " stroke " + std::to_string(stroke) +
                                  " height " + std::to_string(cell.height);
        const std::optional<char> three = ThreeOrFive(GlyphInk('3', font, stroke, cell));
        if (flatThree) {
          EXPECT_EQ(three, std::optional<char>('3')) << where;
        } else {
          EXPECT_NE(three, std::optional<char>('5')) << where;
        }
        EXPECT_EQ(ThreeOrFive(GlyphInk('5', font, stroke, cell)), std::optional<char>('5')) << where;
      }
    }
  }
}

TEST(ThreeOrFive, NothingFromNoGlyph) {
  EXPECT_FALSE(ThreeOrFive(cv::Mat()));
  EXPECT_FALSE(ThreeOrFive(cv::Mat(3, 3, CV_8UC1, cv::Scalar(255))));
  EXPECT_FALSE(ThreeOrFive(cv::Mat(40, 24, CV_8UC1, cv::Scalar(0))));
  EXPECT_FALSE(ThreeOrFive(cv::Mat(40, 24, CV_8UC1, cv::Scalar(255))));
}

// A 1, 2, 3, 4 or 7 shows the plate right way up; the same turned by a half
// turn (which Tesseract may still read as a digit) never does, nor does any
// digit turned that Tesseract takes for a 1.
TEST(ShowsUpright, OnlyTheUprightOneTwoThreeFourAndSevenInEveryFontAndStroke) {
  for (const plategen::PlateFont font : plategen::kAllFonts) {
    for (const double stroke : {0.12, 0.18, 0.25}) {
      for (const cv::Size cell : {cv::Size(24, 40), cv::Size(36, 60)}) {
        for (const char digit : std::string("12347")) {
          const std::string where = std::string(1, digit) + " in " + std::string(plategen::FontName(font)) +
                                    " stroke " + std::to_string(stroke) + " height " + std::to_string(cell.height);
          const cv::Mat upright = GlyphInk(digit, font, stroke, cell);
          cv::Mat turned;
          cv::rotate(upright, turned, cv::ROTATE_180);
          EXPECT_TRUE(ShowsUpright(upright, digit)) << where;
          for (const char readAs : std::string("12347")) EXPECT_FALSE(ShowsUpright(turned, readAs)) << where << " turned, read as " << readAs;
        }
        for (const char digit : std::string("0123456789")) {
          cv::Mat turned;
          cv::rotate(GlyphInk(digit, font, stroke, cell), turned, cv::ROTATE_180);
          EXPECT_FALSE(ShowsUpright(turned, '1')) << digit << " in " << plategen::FontName(font) << " stroke " << stroke
                                                  << " height " << cell.height << " turned, read as 1";
        }
      }
    }
  }
  EXPECT_FALSE(ShowsUpright(GlyphInk('8', plategen::PlateFont::kRoadSign, 0.18, cv::Size(36, 60)), '8'));
  EXPECT_FALSE(ShowsUpright(cv::Mat(), '4'));
}

// On a small plate blur and coding round off the ends of a 2's foot: the
// foot still shows it right way up, and the same 2 turned still never does.
TEST(ShowsUpright, TwoWithWornFootEndsInEveryFontAndStroke) {
  for (const plategen::PlateFont font : plategen::kAllFonts) {
    for (const double stroke : {0.12, 0.18, 0.25}) {
      for (const cv::Size cell : {cv::Size(24, 40), cv::Size(36, 60)}) {
        const std::string where =
            std::string(plategen::FontName(font)) + " stroke " + std::to_string(stroke) + " height " + std::to_string(cell.height);
        cv::Mat two = GlyphInk('2', font, stroke, cell);
        // The foot's outermost columns, a sixteenth of the width on each side, worn away.
        const int worn = std::max(1, two.cols / 16);
        const cv::Range foot(two.rows - std::max(1, two.rows / 10), two.rows);
        two(foot, cv::Range(0, worn)).setTo(0);
        two(foot, cv::Range(two.cols - worn, two.cols)).setTo(0);
        EXPECT_TRUE(ShowsUpright(two, '2')) << where;
        cv::Mat turned;
        cv::rotate(two, turned, cv::ROTATE_180);
        EXPECT_FALSE(ShowsUpright(turned, '2')) << where << " turned";
      }
    }
  }
}

// The loops tell an 8 or a 5 taken for a 6 or 9 from a true 6 or 9, in
// every font and stroke width.
TEST(LoopsBelie, AnEightOrFiveReadAsSixOrNineButNotTheDigitsThemselves) {
  struct Case {
    char drawn;
    char read;
    bool belied;
  };
  constexpr Case kCases[] = {{'6', '6', false}, {'9', '9', false}, {'8', '6', true},
                             {'8', '9', true},  {'5', '9', true},  {'3', '9', true}};
  for (const plategen::PlateFont font : plategen::kAllFonts) {
    for (const double stroke : {0.12, 0.18, 0.25}) {
      for (const cv::Size cell : {cv::Size(24, 40), cv::Size(36, 60)}) {
        for (const Case& c : kCases) {
          EXPECT_EQ(LoopsBelie(GlyphInk(c.drawn, font, stroke, cell), c.read), c.belied)
              << c.drawn << " read as " << c.read << " in " << plategen::FontName(font) << " stroke " << stroke
              << " height " << cell.height;
        }
      }
    }
  }
}

}  // namespace
}  // namespace platereader
