#include "photo_generator.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "plate_drawing.h"
#include "random_source.h"
#include "scene_backgrounds.h"

namespace plategen {

namespace {

SceneKind RandomSceneKind(RandomSource& random) {
  const double pick = random.Uniform(0, 1);
  if (pick < 0.65) return SceneKind::kCar;
  if (pick < 0.8) return SceneKind::kRoad;
  return SceneKind::kClutter;
}

// The plate's outline in the scene: its size, an in-plane tilt and a
// perspective squeeze of the far side, kept inside the scene.
std::vector<cv::Point2f> PlateOutline(const Scene& scene, RandomSource& random) {
  const double width = scene.bgr.cols * random.Uniform(0.15, 0.5);
  const double height = width * kPlateHeightMm / kPlateWidthMm;
  const double yaw = random.Uniform(-0.22, 0.22);    // > 0: the right side is farther
  const double pitch = random.Uniform(-0.12, 0.12);  // > 0: the bottom side is farther
  const double halfW = width / 2;
  const double halfH = height / 2;
  std::vector<cv::Point2f> corners = {
      {float(-halfW * (1 + pitch * 0.3)), float(-halfH * (1 + yaw))},
      {float(halfW * (1 + pitch * 0.3)), float(-halfH * (1 - yaw))},
      {float(halfW * (1 - pitch * 0.3)), float(halfH * (1 - yaw))},
      {float(-halfW * (1 - pitch * 0.3)), float(halfH * (1 + yaw))},
  };
  const double tilt = random.Uniform(-12, 12) * CV_PI / 180;
  const float c = static_cast<float>(std::cos(tilt));
  const float s = static_cast<float>(std::sin(tilt));
  // Keep the tilted plate inside the scene with a small margin.
  const float reachX = static_cast<float>(halfW * 1.3 * std::abs(c) + halfH * 1.3 * std::abs(s));
  const float reachY = static_cast<float>(halfW * 1.3 * std::abs(s) + halfH * 1.3 * std::abs(c));
  cv::Point2f centre = scene.plateCentre;
  centre.x = std::clamp(centre.x, reachX, std::max(reachX, scene.bgr.cols - reachX));
  centre.y = std::clamp(centre.y, reachY, std::max(reachY, scene.bgr.rows - reachY));
  for (auto& p : corners) p = cv::Point2f(c * p.x - s * p.y, s * p.x + c * p.y) + centre;
  return corners;
}

void PlacePlate(cv::Mat& scene, const cv::Mat& plate, const std::vector<cv::Point2f>& outline) {
  // Scale down smoothly first: the perspective warp alone would alias.
  const double targetWidth = cv::norm(outline[1] - outline[0]);
  cv::Mat sized;
  const double factor = std::min(1.0, 1.5 * targetWidth / plate.cols);
  cv::resize(plate, sized, cv::Size(), factor, factor, cv::INTER_AREA);
  const std::vector<cv::Point2f> source = {{0, 0},
                                           {float(sized.cols), 0},
                                           {float(sized.cols), float(sized.rows)},
                                           {0, float(sized.rows)}};
  const cv::Mat transform = cv::getPerspectiveTransform(source, outline);
  cv::Mat warped, coverage;
  cv::warpPerspective(sized, warped, transform, scene.size(), cv::INTER_LINEAR);
  cv::warpPerspective(cv::Mat(sized.size(), CV_8UC1, cv::Scalar(255)), coverage, transform, scene.size(),
                      cv::INTER_LINEAR);
  warped.copyTo(scene, coverage > 128);
}

// Overall brightness, a shadow gradient and a colour cast.
void Light(cv::Mat& image, RandomSource& random) {
  const double gain = random.Uniform(0.55, 1.25);
  const double castBlue = random.Uniform(0.88, 1.12);
  const double castRed = random.Uniform(0.88, 1.12);
  const double shadow = random.Chance(0.5) ? random.Uniform(0.6, 1.0) : 1.0;
  const bool across = random.Chance(0.5);
  cv::Mat wide;
  image.convertTo(wide, CV_32FC3);
  for (int y = 0; y < wide.rows; ++y) {
    auto* row = wide.ptr<cv::Vec3f>(y);
    for (int x = 0; x < wide.cols; ++x) {
      const double t = across ? double(x) / wide.cols : double(y) / wide.rows;
      const double g = gain * (shadow + (1 - shadow) * t);
      row[x][0] = static_cast<float>(row[x][0] * g * castBlue);
      row[x][1] = static_cast<float>(row[x][1] * g);
      row[x][2] = static_cast<float>(row[x][2] * g * castRed);
    }
  }
  wide.convertTo(image, CV_8UC3);
}

void Blur(cv::Mat& image, RandomSource& random) {
  const double pick = random.Uniform(0, 1);
  if (pick < 0.4) return;
  if (pick < 0.8) {
    cv::GaussianBlur(image, image, cv::Size(0, 0), random.Uniform(0.5, 1.6));
    return;
  }
  // Motion blur along a random direction.
  const int length = random.Int(3, 7);
  cv::Mat kernel = cv::Mat::zeros(length, length, CV_32F);
  const double angle = random.Uniform(0, CV_PI);
  const cv::Point2f centre(length / 2.0f, length / 2.0f);
  const cv::Point2f reach(static_cast<float>(std::cos(angle) * length / 2), static_cast<float>(std::sin(angle) * length / 2));
  cv::line(kernel, centre - reach, centre + reach, cv::Scalar(1.0), 1);
  kernel /= std::max(1.0, cv::sum(kernel)[0]);
  cv::filter2D(image, image, -1, kernel);
}

void Noise(cv::Mat& image, RandomSource& random) {
  const double sigma = random.Uniform(0, 10);
  if (sigma < 1) return;
  cv::Mat noise(image.size(), CV_16SC3);
  cv::RNG rng(static_cast<std::uint64_t>(random.Int(0, 1 << 30)));
  rng.fill(noise, cv::RNG::NORMAL, cv::Scalar::all(0), cv::Scalar::all(sigma));
  cv::Mat wide;
  image.convertTo(wide, CV_16SC3);
  wide += noise;
  wide.convertTo(image, CV_8UC3);
}

void JpegCode(cv::Mat& image, int quality) {
  std::vector<std::uint8_t> bytes;
  if (!cv::imencode(".jpg", image, bytes, {cv::IMWRITE_JPEG_QUALITY, quality})) return;
  image = cv::imdecode(bytes, cv::IMREAD_COLOR);
}

}  // namespace

GeneratedPhoto GeneratePhoto(std::uint64_t seed, std::uint64_t index, const PhotoOptions& options) {
  RandomSource random(MixSeed(seed, index));
  GeneratedPhoto photo;
  const cv::Size size = options.size.value_or(random.Chance(0.5) ? cv::Size(1280, 720) : cv::Size(896, 720));
  const bool withPlate = random.Chance(options.plateShare);

  const SceneKind kind = RandomSceneKind(random);
  Scene scene = DrawScene(kind, size, random);
  const std::vector<cv::Point2f> outline = PlateOutline(scene, random);
  const cv::Rect keepOut = withPlate ? cv::boundingRect(outline) : cv::Rect();
  if (kind == SceneKind::kClutter) {
    DrawClutter(scene.bgr, random.Int(8, 20), keepOut, random);
  } else if (random.Chance(0.5)) {
    DrawClutter(scene.bgr, random.Int(1, 5), keepOut, random);
  }
  const std::string digits = RandomPlateNumber(random);
  const PlateLook look = RandomPlateLook(random);
  if (withPlate) {
    photo.plate = options.plate.value_or(digits);
    PlacePlate(scene.bgr, DrawPlate(photo.plate, look, 2.0), outline);
  }
  Light(scene.bgr, random);
  Blur(scene.bgr, random);
  Noise(scene.bgr, random);
  if (options.jpegQualityMin > 0) {
    JpegCode(scene.bgr, random.Int(options.jpegQualityMin, std::max(options.jpegQualityMin, options.jpegQualityMax)));
  }

  if (options.allowTurns) {
    const double pick = random.Uniform(0, 1);
    photo.quarterTurns = pick < 0.55 ? 0 : pick < 0.7 ? 1 : pick < 0.85 ? 2 : 3;
  }
  switch (photo.quarterTurns) {
    case 1:
      cv::rotate(scene.bgr, photo.bgr, cv::ROTATE_90_CLOCKWISE);
      break;
    case 2:
      cv::rotate(scene.bgr, photo.bgr, cv::ROTATE_180);
      break;
    case 3:
      cv::rotate(scene.bgr, photo.bgr, cv::ROTATE_90_COUNTERCLOCKWISE);
      break;
    default:
      photo.bgr = scene.bgr;
  }
  return photo;
}

}  // namespace plategen
