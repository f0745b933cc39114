// Plates are found by their row of characters where their colour is too
// weak to find them by (white light, shade, a grey photo), and rows of
// equal dark shapes that are no characters (a grille, stripes, lamps,
// noise) give no region.
#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include <cmath>
#include <string>

#include "plate_characters.h"
#include "plate_drawing.h"
#include "plate_regions.h"

namespace platereader {
namespace {

constexpr double kScale = 0.6;  // pixels per millimetre: a plate 312 pixels wide

struct WeakPlate {
  const char* name;
  const char* digits;
  double light;      // brightness of the whole photo
  bool quarterTurn;  // the photo turned clockwise by a quarter
};

// A plate with its colour taken away on a grey wall, lit by `light`. Returns
// the plate's centre and its long side's direction in the photo.
cv::Mat GreyPlatePhoto(const WeakPlate& c, cv::Point2f& centre, bool& upright) {
  cv::Mat photo(360, 640, CV_8UC3, cv::Scalar(120, 120, 120));
  cv::Mat plate = plategen::DrawPlate(c.digits, plategen::PlateLook{}, kScale);
  cv::Mat grey;
  cv::cvtColor(plate, grey, cv::COLOR_BGR2GRAY);
  cv::cvtColor(grey, plate, cv::COLOR_GRAY2BGR);
  const cv::Rect box(150, 140, plate.cols, plate.rows);
  plate.copyTo(photo(box));
  cv::GaussianBlur(photo, photo, cv::Size(0, 0), 0.8);
  photo.convertTo(photo, -1, c.light);
  centre = cv::Point2f(box.x + box.width / 2.0f, box.y + box.height / 2.0f);
  upright = true;
  if (c.quarterTurn) {
    cv::rotate(photo, photo, cv::ROTATE_90_CLOCKWISE);
    centre = cv::Point2f(static_cast<float>(photo.cols - 1) - centre.y, centre.x);
    upright = false;
  }
  return photo;
}

double Length(const PlateRegion& region) {
  const cv::Point2f along = region.corners[1] - region.corners[0];
  return std::hypot(along.x, along.y);
}

// A region on the plate: centred on it, along it, about as long as its row
// of digits or the plate itself.
bool OnThePlate(const PlateRegion& region, cv::Point2f centre, bool upright) {
  const double plateWidth = plategen::kPlateWidthMm * kScale;
  const cv::Point2f middle = (region.corners[0] + region.corners[2]) * 0.5f;
  const cv::Point2f along = region.corners[1] - region.corners[0];
  const bool alongRows = std::abs(along.x) > std::abs(along.y);
  return std::hypot(middle.x - centre.x, middle.y - centre.y) < 0.1 * plateWidth && alongRows == upright &&
         Length(region) > 0.6 * plateWidth && Length(region) < 1.15 * plateWidth;
}

class WeakPlateTest : public ::testing::TestWithParam<WeakPlate> {};

TEST_P(WeakPlateTest, FoundByItsCharacters) {
  cv::Point2f centre;
  bool upright = true;
  const cv::Mat photo = GreyPlatePhoto(GetParam(), centre, upright);
  // The fixture holds the fault: by colour, there is no plate.
  EXPECT_TRUE(FindPlateRegions(photo, ColourTolerance::kRelaxed).empty());
  const std::vector<CharacterRow> rows = FindPlatesByCharacters(photo);
  ASSERT_FALSE(rows.empty());
  const PlateRegion& region = rows.front().region;
  EXPECT_TRUE(OnThePlate(region, centre, upright))
      << "found at " << (region.corners[0] + region.corners[2]) * 0.5f << ", " << Length(region) << " long";
  // Each digit stands apart from the others and from the border.
  EXPECT_EQ(rows.front().characters, std::string(GetParam().digits).size());
}

INSTANTIATE_TEST_SUITE_P(
    Plates, WeakPlateTest,
    ::testing::Values(WeakPlate{"SevenDigitsInWhiteLight", "1234567", 1.1, false},
                      WeakPlate{"EightDigitsInShade", "87654321", 0.4, false},
                      WeakPlate{"TurnedByAQuarter", "5038271", 1.0, true}),
    [](const ::testing::TestParamInfo<WeakPlate>& info) { return std::string(info.param.name); });

// Scenes of a car front without a plate, in grey.
enum class NoPlate { kGrille, kBumperStripes, kHeadlights, kNoise };

cv::Mat NoPlatePhoto(NoPlate scene) {
  cv::Mat photo(360, 640, CV_8UC3, cv::Scalar(150, 150, 150));
  switch (scene) {
    case NoPlate::kGrille:
      // Eight dark slats of one height, evenly spaced, on a bright panel.
      photo(cv::Rect(140, 120, 360, 100)).setTo(cv::Scalar(220, 220, 220));
      for (int i = 0; i < 8; ++i) photo(cv::Rect(160 + 42 * i, 140, 12, 60)).setTo(cv::Scalar(30, 30, 30));
      break;
    case NoPlate::kBumperStripes:
      for (int i = 0; i < 5; ++i) photo(cv::Rect(60, 80 + 40 * i, 520, 14)).setTo(cv::Scalar(40, 40, 40));
      break;
    case NoPlate::kHeadlights:
      for (const int x : {120, 520}) {
        cv::ellipse(photo, cv::Point(x, 150), cv::Size(70, 35), 0, 0, 360, cv::Scalar(250, 250, 250), cv::FILLED);
        cv::ellipse(photo, cv::Point(x, 150), cv::Size(70, 35), 0, 0, 360, cv::Scalar(40, 40, 40), 4);
      }
      break;
    case NoPlate::kNoise: {
      cv::Mat noise(photo.size(), CV_8UC3);
      cv::randu(noise, cv::Scalar::all(0), cv::Scalar::all(255));
      cv::GaussianBlur(noise, photo, cv::Size(0, 0), 2.5);
      break;
    }
  }
  cv::GaussianBlur(photo, photo, cv::Size(0, 0), 0.8);
  return photo;
}

class NoPlateTest : public ::testing::TestWithParam<NoPlate> {};

TEST_P(NoPlateTest, GivesNoRegion) { EXPECT_TRUE(FindPlatesByCharacters(NoPlatePhoto(GetParam())).empty()); }

INSTANTIATE_TEST_SUITE_P(Scenes, NoPlateTest,
                         ::testing::Values(NoPlate::kGrille, NoPlate::kBumperStripes, NoPlate::kHeadlights,
                                           NoPlate::kNoise),
                         [](const ::testing::TestParamInfo<NoPlate>& info) {
                           switch (info.param) {
                             case NoPlate::kGrille: return std::string("Grille");
                             case NoPlate::kBumperStripes: return std::string("BumperStripes");
                             case NoPlate::kHeadlights: return std::string("Headlights");
                             default: return std::string("Noise");
                           }
                         });

TEST(FindPlatesByCharacters, RefusesWhatIsNoPhoto) {
  EXPECT_TRUE(FindPlatesByCharacters(cv::Mat()).empty());
  EXPECT_TRUE(FindPlatesByCharacters(cv::Mat(10, 10, CV_8UC3, cv::Scalar::all(255))).empty());
  EXPECT_TRUE(FindPlatesByCharacters(cv::Mat(100, 100, CV_16UC3, cv::Scalar::all(0))).empty());
}

}  // namespace
}  // namespace platereader
