// The plate photo generator keeps its promises: the same seed and number give
// the same photo, options are honoured, and the manifest facts match the photo.
#include <gtest/gtest.h>

#include <opencv2/core.hpp>

#include "photo_generator.h"
#include "plate_drawing.h"
#include "plate_font.h"
#include "random_source.h"

namespace plategen {
namespace {

// Tests the generator from whole photos down to single digits: repeatable output, reported turns
// and options first, then the plate layout, the drawn plate and its glyphs. This comparison serves
// the repeatability test. Size and type are compared first because cv::norm needs matching images.
// The infinity norm is the largest difference of any value, so zero means identical pixels.
bool SamePixels(const cv::Mat& a, const cv::Mat& b) {
  return a.size() == b.size() && a.type() == b.type() && cv::norm(a, b, cv::NORM_INF) == 0;
}

TEST(PlateGenerator, SameSeedAndNumberGiveTheSamePhoto) {
  const GeneratedPhoto a = GeneratePhoto(42, 17, {});
  const GeneratedPhoto b = GeneratePhoto(42, 17, {});
  EXPECT_TRUE(SamePixels(a.bgr, b.bgr));
  EXPECT_EQ(a.plate, b.plate);
  EXPECT_EQ(a.quarterTurns, b.quarterTurns);
  // One input changes at a time, first the number and then the seed, so neither can be ignored by
  // the generator.
  EXPECT_FALSE(SamePixels(a.bgr, GeneratePhoto(42, 18, {}).bgr));
  EXPECT_FALSE(SamePixels(a.bgr, GeneratePhoto(43, 17, {}).bgr));
}

TEST(PlateGenerator, PhotosAreThePhoneSizesTurnedAsReported) {
  int turned = 0;
  int withoutPlate = 0;
  for (int i = 0; i < 60; ++i) {
    const GeneratedPhoto photo = GeneratePhoto(7, i, {});
    ASSERT_EQ(photo.bgr.type(), CV_8UC3);
    const bool sideways = photo.quarterTurns % 2 == 1;
    // An odd number of quarter turns swaps the sides, so they are swapped back before the
    // comparison: a photo 720 wide and 1280 high counts as 1280 by 720.
    const cv::Size upright = sideways ? cv::Size(photo.bgr.rows, photo.bgr.cols) : photo.bgr.size();
    EXPECT_TRUE(upright == cv::Size(1280, 720) || upright == cv::Size(896, 720)) << upright;
    EXPECT_GE(photo.quarterTurns, 0);
    EXPECT_LE(photo.quarterTurns, 3);
    turned += photo.quarterTurns != 0;
    if (photo.plate.empty()) {
      ++withoutPlate;
    } else {
      EXPECT_TRUE(photo.plate.size() == 7 || photo.plate.size() == 8) << photo.plate;
      EXPECT_EQ(photo.plate.find_first_not_of("0123456789"), std::string::npos) << photo.plate;
    }
  }
  // Both counts must be above zero, or the 60 photos would not have exercised turned photos and
  // photos without a plate.
  EXPECT_GT(turned, 0);
  EXPECT_GT(withoutPlate, 0);
}

TEST(PlateGenerator, OptionsAreHonoured) {
  PhotoOptions options;
  options.size = cv::Size(640, 480);
  options.allowTurns = false;
  options.plateShare = 1.0;
  options.plate = "7654321";
  for (int i = 0; i < 10; ++i) {
    const GeneratedPhoto photo = GeneratePhoto(1, i, options);
    EXPECT_EQ(photo.bgr.size(), cv::Size(640, 480));
    EXPECT_EQ(photo.quarterTurns, 0);
    EXPECT_EQ(photo.plate, "7654321");
  }
  // The plate number is still set here, so a share of zero has to win over it.
  options.plateShare = 0.0;
  EXPECT_TRUE(GeneratePhoto(1, 0, options).plate.empty());
}

TEST(PlateDrawing, PrintedLayoutsAndNumbers) {
  EXPECT_EQ(PrintedLayout("1234567"), "12-345-67");
  EXPECT_EQ(PrintedLayout("12345678"), "123-45-678");
  // A number that is neither seven nor eight digits long comes back without dashes.
  EXPECT_EQ(PrintedLayout("12345"), "12345");
  RandomSource random(3);
  for (int i = 0; i < 50; ++i) {
    const std::string number = RandomPlateNumber(random);
    EXPECT_TRUE(number.size() == 7 || number.size() == 8);
  }
}

TEST(PlateDrawing, APlateIsItsMillimetresTimesTheScaleWithInkOnIt) {
  const cv::Mat plate = DrawPlate("1234567", PlateLook{}, 2.0);
  // At two pixels per millimetre this stands for a plate of 520 by 110 mm.
  EXPECT_EQ(plate.size(), cv::Size(1040, 220));
  // The digit area holds dark ink; the yellow ground is bright.
  cv::Mat grey;
  // Channel 2 is red in BGR order, where yellow is bright and ink dark.
  cv::extractChannel(plate, grey, 2);
  double least = 0, most = 0;
  // The rectangle stays clear of the plate's edges, so a dark border cannot pass for ink.
  cv::minMaxLoc(grey(cv::Rect(150, 40, 800, 140)), &least, &most);
  EXPECT_LT(least, 60);
  EXPECT_GT(most, 200);
}

TEST(PlateFont, EveryDigitHasInkAndOthersNone) {
  for (char digit = '0'; digit <= '9'; ++digit)
    EXPECT_GT(cv::countNonZero(DrawDigit(digit, cv::Size(40, 64), 0.2)), 40 * 64 / 10) << digit;
  // A character that is not a digit gives a blank image instead of an error.
  EXPECT_EQ(cv::countNonZero(DrawDigit('x', cv::Size(40, 64), 0.2)), 0);
  // Even a single pixel must be drawable, although the stroke cannot fit in it.
  EXPECT_EQ(DrawDigit('5', cv::Size(1, 1), 0.2).total(), 1u);
}

}  // namespace
}  // namespace plategen
