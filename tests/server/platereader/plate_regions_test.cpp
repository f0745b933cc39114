// Plate regions are found where paint of a near yellow touches the plate:
// split by its own shades, the plate stands apart from the paint.
#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include <cmath>

#include "plate_drawing.h"
#include "plate_regions.h"

namespace platereader {
namespace {

struct TouchingPaint {
  const char* name;
  cv::Scalar paint;  // BGR
  double light;      // the whole photo's brightness
};

// A plate on the paint, blurred so that its thin border no longer parts
// its yellow from the paint's.
cv::Mat PlateOnPaint(const TouchingPaint& c, cv::Rect& plateBox) {
  cv::Mat photo(720, 1280, CV_8UC3, cv::Scalar(90, 90, 90));
  plategen::PlateLook look;
  const cv::Mat plate = plategen::DrawPlate("1234567", look, 0.5);
  plateBox = cv::Rect(500, 330, plate.cols, plate.rows);
  photo(cv::Rect(300, 200, 700, 350)).setTo(c.paint);
  plate.copyTo(photo(plateBox));
  cv::GaussianBlur(photo, photo, cv::Size(5, 5), 1.5);
  photo.convertTo(photo, -1, c.light);
  return photo;
}

bool HoldsPlate(const std::vector<PlateRegion>& regions, const cv::Rect& plateBox) {
  const cv::Point2f centre(plateBox.x + plateBox.width / 2.0f, plateBox.y + plateBox.height / 2.0f);
  for (const PlateRegion& region : regions) {
    const cv::Point2f middle = (region.corners[0] + region.corners[2]) * 0.5f;
    const double length = std::hypot(region.corners[1].x - region.corners[0].x, region.corners[1].y - region.corners[0].y);
    if (std::hypot(middle.x - centre.x, middle.y - centre.y) < 0.1 * plateBox.width &&
        std::abs(length - plateBox.width) < 0.15 * plateBox.width) {
      return true;
    }
  }
  return false;
}

class TouchingPaintTest : public ::testing::TestWithParam<TouchingPaint> {};

TEST_P(TouchingPaintTest, SplitByShadeTheRegionIsThePlate) {
  cv::Rect plateBox;
  const cv::Mat photo = PlateOnPaint(GetParam(), plateBox);
  // The fixture holds the fault: by colour alone, plate and paint are one.
  EXPECT_FALSE(HoldsPlate(FindPlateRegions(photo, ColourTolerance::kStrict), plateBox));
  EXPECT_TRUE(HoldsPlate(FindPlateRegions(photo, ColourTolerance::kStrictSplitByShade), plateBox));
}

INSTANTIATE_TEST_SUITE_P(Paints, TouchingPaintTest,
                         ::testing::Values(TouchingPaint{"TanAtNight", cv::Scalar(54 / 0.35, 74 / 0.35, 91 / 0.35), 0.35},
                                           TouchingPaint{"Orange", cv::Scalar(10, 120, 220), 1.0}),
                         [](const ::testing::TestParamInfo<TouchingPaint>& info) { return std::string(info.param.name); });

// Paint of a near yellow with no plate on it never splits into a plate.
TEST(SplitByShade, PaintAloneHoldsNoPlate) {
  cv::Mat photo(720, 1280, CV_8UC3, cv::Scalar(90, 90, 90));
  photo(cv::Rect(300, 300, 700, 300)).setTo(cv::Scalar(60, 110, 150));
  cv::GaussianBlur(photo, photo, cv::Size(7, 7), 2.0);
  EXPECT_TRUE(FindPlateRegions(photo, ColourTolerance::kStrictSplitByShade).empty());
}

}  // namespace
}  // namespace platereader
