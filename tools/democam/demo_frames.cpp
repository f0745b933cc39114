/*
 * Paints a plate onto a generated car scene and reproduces the cut and JPEG coding of an upload.
 * DrawDemoFrame takes its variation from one seeded random source, so the order of the draws is
 * part of the result; AsUploaded takes such an upright frame and returns what a reader would be
 * given.
 */
#include "demo_frames.h"

#include <algorithm>
#include <functional>
#include <vector>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "plategen/plate_drawing.h"
#include "plategen/random_source.h"
#include "plategen/scene_backgrounds.h"

namespace democam {

cv::Mat DrawDemoFrame(const std::string& digits, cv::Size size, std::uint64_t seed) {
  plategen::RandomSource random(plategen::MixSeed(seed, std::hash<std::string>{}(digits)));
  plategen::Scene scene = plategen::DrawScene(plategen::SceneKind::kCar, size, random);
  plategen::PlateLook look;  // a clean plate with its blue strip
  const cv::Mat flat = plategen::DrawPlate(digits, look, 2.0);
  // About half the picture wide, held nearly level.
  const double width = size.width * random.Uniform(0.44, 0.5);
  cv::Mat plate;
  cv::resize(flat, plate, cv::Size(), width / flat.cols, width / flat.cols, cv::INTER_AREA);
  const double tilt = random.Uniform(-4, 4);
  // For 720 x 1280 the centre stays within x 259 to 331 and y 640 to 794. A plate at most 360 wide
  // then ends near x 511, left of the 75 % line at 540.
  const cv::Point2f centre(std::clamp(scene.plateCentre.x, float(size.width * 0.36), float(size.width * 0.46)),
                           std::clamp(scene.plateCentre.y, float(size.height * 0.5), float(size.height * 0.62)));
  cv::Mat transform = cv::getRotationMatrix2D(cv::Point2f(plate.cols / 2.0f, plate.rows / 2.0f), tilt, 1.0);
  // The matrix turns the plate about its own centre; this shift then moves that centre to its
  // place in the scene.
  transform.at<double>(0, 2) += centre.x - plate.cols / 2.0;
  transform.at<double>(1, 2) += centre.y - plate.rows / 2.0;
  cv::Mat placed, coverage;
  cv::warpAffine(plate, placed, transform, size, cv::INTER_LINEAR);
  // Warped exactly like the plate, this mask marks where it landed, so the black around it is not
  // copied.
  cv::warpAffine(cv::Mat(plate.size(), CV_8UC1, cv::Scalar(255)), coverage, transform, size, cv::INTER_LINEAR);
  placed.copyTo(scene.bgr, coverage > 128);
  cv::GaussianBlur(scene.bgr, scene.bgr, cv::Size(0, 0), 0.6);
  // Keep the picture well inside the photo's brightness limits.
  const double mean = cv::mean(scene.bgr)[0] / 3 + cv::mean(scene.bgr)[1] / 3 + cv::mean(scene.bgr)[2] / 3;
  if (mean < 70) scene.bgr.convertTo(scene.bgr, -1, 1.0, 70 - mean);
  if (mean > 190) scene.bgr.convertTo(scene.bgr, -1, 1.0, 190 - mean);
  return scene.bgr;
}

cv::Mat AsUploaded(const cv::Mat& upright, double& brightness) {
  // For 1280 rows this keeps 896, starting at row 384.
  const int kept = static_cast<int>(static_cast<float>(upright.rows) * 0.7f);
  const cv::Mat lower = upright(cv::Rect(0, upright.rows - kept, upright.cols, kept));
  const cv::Scalar m = cv::mean(lower);
  brightness = (m[0] + m[1] + m[2]) / 3;
  std::vector<std::uint8_t> jpeg;
  cv::imencode(".jpg", lower, jpeg, {cv::IMWRITE_JPEG_QUALITY, 70});
  return cv::imdecode(jpeg, cv::IMREAD_COLOR);
}

}  // namespace democam
