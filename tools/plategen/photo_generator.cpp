/*
 * Builds one test photo, with the truth about it, from a seed, an index and options. A scene is
 * drawn, a plate is projected into it and made dirty, then light, blur, noise and JPEG coding are
 * applied in roughly the order a real camera meets them, and a quarter turn comes last. The
 * plate's corners are carried along from the projection through the turn, so they match the
 * finished picture. The kinds are bit flags that switch single steps on or change their ranges.
 * Weak colour has its own random stream; the other steps share one, where the order of draws
 * matters.
 */
#include "photo_generator.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "photo_effects.h"
#include "plate_drawing.h"
#include "random_source.h"
#include "scene_backgrounds.h"

namespace plategen {

namespace {

// Gives 60 % cars, 15 % roads, 15 % clutter and 10 % busy scenes. Busy scenes are more common
// overall, since the busy background kind asks for them without coming here.
SceneKind RandomSceneKind(RandomSource& random) {
  const double pick = random.Uniform(0, 1);
  if (pick < 0.6) return SceneKind::kCar;
  if (pick < 0.75) return SceneKind::kRoad;
  if (pick < 0.9) return SceneKind::kClutter;
  return SceneKind::kBusy;
}

// The main kind is spread evenly over plain and the hard kinds.
PhotoKind RandomMainKind(RandomSource& random) {
  // Pick 0 stands for plain and pick n for entry n - 1, so the upper bound is the number of kinds
  // and not one less.
  const int pick = random.Int(0, static_cast<int>(kDrawnKinds.size()));
  return pick == 0 ? PhotoKind::kPlain : kDrawnKinds[static_cast<std::size_t>(pick - 1)];
}

// A plate of `image` (the plate box inside it, frame around it when framed)
// in the scene: `plateWidth` pixels wide when seen front-on, turned by `yaw`
// about the vertical (one side nearer the camera) and `pitch` about the
// horizontal, projected through a phone lens, then tilted in the photo's
// plane by `roll`. Returns the image's corners in scene pixels, clockwise
// from the top left, and the plate's own corners in `plateCorners`.
struct View {
  double plateWidth = 300;
  // The angles are in radians.
  double yaw = 0;
  double pitch = 0;
  double roll = 0;
};

std::vector<cv::Point2f> Project(const Scene& scene, cv::Size image, const cv::Rect& plateBox, const View& view,
                                 std::vector<cv::Point2f>& plateCorners) {
  // Scaled by the plate box and not the whole image, so a frame adds to the size instead of
  // shrinking the plate.
  const double scale = view.plateWidth / plateBox.width;
  // Everything turns about the plate's centre, which therefore projects to (0, 0).
  const double cx = plateBox.x + plateBox.width / 2.0;
  const double cy = plateBox.y + plateBox.height / 2.0;
  // A focal length of 1.1 photo widths is a horizontal field of view of about 49 degrees.
  const double focal = 1.1 * scene.bgr.cols;
  const double cyaw = std::cos(view.yaw), syaw = std::sin(view.yaw);
  const double cpitch = std::cos(view.pitch), spitch = std::sin(view.pitch);
  const double croll = std::cos(view.roll), sroll = std::sin(view.roll);
  const auto project = [&](double x, double y) {
    x = (x - cx) * scale;
    y = (y - cy) * scale;
    // Yaw about the vertical axis, then pitch about the horizontal one.
    double X = x * cyaw;
    double Z = x * syaw;
    const double Y = y * cpitch - Z * spitch;
    Z = y * spitch + Z * cpitch;
    // The plate's centre lies at distance `focal`, where one unit is one pixel. With a focal
    // length of 1408 and a yaw of 30 degrees, points 300 to the left and right get depths of 1258
    // and 1558 and land at -291 and 235: positive yaw brings the left side nearer.
    const double depth = focal + Z;
    const double px = focal * X / depth;
    const double py = focal * Y / depth;
    return cv::Point2f(static_cast<float>(croll * px - sroll * py), static_cast<float>(sroll * px + croll * py));
  };
  const auto corners = [&](double x0, double y0, double x1, double y1) {
    return std::vector<cv::Point2f>{project(x0, y0), project(x1, y0), project(x1, y1), project(x0, y1)};
  };
  std::vector<cv::Point2f> outline = corners(0, 0, image.width, image.height);
  plateCorners = corners(plateBox.x, plateBox.y, plateBox.br().x, plateBox.br().y);
  // Keep the whole of it inside the scene with a small margin.
  cv::Rect2f reach = cv::boundingRect(outline);
  // The outline is still relative to the plate's centre, so reach.x and reach.y are normally
  // negative. If it spans -310 to 290 in a scene 1280 wide, the centre may lie between 318 and
  // 982.
  const float margin = 8;
  cv::Point2f centre = scene.plateCentre;
  // std::clamp needs its lower bound not to exceed the upper one. The inner max ensures that for
  // an image too large for the scene, which then sits at the left margin and runs out on the
  // right.
  centre.x = std::clamp(centre.x, -reach.x + margin, std::max(-reach.x + margin, scene.bgr.cols - reach.br().x - margin));
  centre.y = std::clamp(centre.y, -reach.y + margin, std::max(-reach.y + margin, scene.bgr.rows - reach.br().y - margin));
  // Both outlines move by the same offset, or the reported plate corners would drift from the
  // drawn plate.
  for (auto& p : outline) p += centre;
  for (auto& p : plateCorners) p += centre;
  return outline;
}

View RandomView(const Scene& scene, unsigned kinds, RandomSource& random) {
  View view;
  // In a scene 896 pixels wide the limit is 537; from 1000 pixels on it is 600.
  const double widest = std::min(600.0, 0.6 * scene.bgr.cols);
  view.plateWidth = HasKind(kinds, PhotoKind::kSmall) ? random.Uniform(150, 210) : random.Uniform(200, widest);
  const double degree = CV_PI / 180;
  if (HasKind(kinds, PhotoKind::kAngle)) {
    // The size of the angle is at least 15 degrees to either side, clear of the 10 degrees that
    // other photos may have.
    view.yaw = random.Uniform(15, 30) * degree * (random.Chance(0.5) ? 1 : -1);
    view.pitch = random.Uniform(-12, 12) * degree;
  } else {
    view.yaw = random.Uniform(-10, 10) * degree;
    view.pitch = random.Uniform(-8, 8) * degree;
  }
  view.roll = random.Uniform(-8, 8) * degree;
  return view;
}

void PlacePlate(cv::Mat& scene, const cv::Mat& plate, const std::vector<cv::Point2f>& outline) {
  // Scale down smoothly first: the perspective warp alone would alias.
  const double targetWidth = std::max(cv::norm(outline[1] - outline[0]), cv::norm(outline[2] - outline[3]));
  cv::Mat sized;
  // Leaves half as many pixels again as the warp needs and never enlarges: an image 1000 pixels
  // wide for a target of 300 shrinks to 450.
  const double factor = std::min(1.0, 1.5 * targetWidth / plate.cols);
  cv::resize(plate, sized, cv::Size(), factor, factor, cv::INTER_AREA);
  const std::vector<cv::Point2f> source = {{0, 0},
                                           {float(sized.cols), 0},
                                           {float(sized.cols), float(sized.rows)},
                                           {0, float(sized.rows)}};
  // Source and outline list their corners in the same order, clockwise from the top left; another
  // order would mirror or twist the plate.
  const cv::Mat transform = cv::getPerspectiveTransform(source, outline);
  cv::Mat warped, coverage;
  cv::warpPerspective(sized, warped, transform, scene.size(), cv::INTER_LINEAR);
  cv::warpPerspective(cv::Mat(sized.size(), CV_8UC1, cv::Scalar(255)), coverage, transform, scene.size(),
                      cv::INTER_LINEAR);
  // The warp mixes border pixels with black. Copying only where the plate covers more than half a
  // pixel leaves most of that dark fringe out.
  warped.copyTo(scene, coverage > 128);
}

// Overall brightness, a shadow gradient and a colour cast.
void Light(cv::Mat& image, RandomSource& random) {
  const double gain = random.Uniform(0.55, 1.25);
  const double castBlue = random.Uniform(0.88, 1.12);
  const double castRed = random.Uniform(0.88, 1.12);
  const double shadow = random.Chance(0.5) ? random.Uniform(0.6, 1.0) : 1.0;
  const bool across = random.Chance(0.5);
  // The shadow's gradient runs across or down the photo.
  cv::Mat ramp(1, across ? image.cols : image.rows, CV_32F);
  // With gain 1 and shadow 0.6 the ramp climbs from 0.6 at the left or top to nearly 1 at the far
  // side; with shadow 1 it is flat.
  for (int i = 0; i < ramp.cols; ++i) {
    const double t = double(i) / ramp.cols;
    ramp.at<float>(0, i) = static_cast<float>(gain * (shadow + (1 - shadow) * t));
  }
  cv::Mat gainMap;
  if (across) {
    cv::repeat(ramp, image.rows, 1, gainMap);
  } else {
    cv::repeat(ramp.t(), 1, image.cols, gainMap);
  }
  // Green stays fixed while blue and red vary, which makes the light warmer or colder without a
  // second change of brightness in green.
  ScaleByMap(image, gainMap, cv::Scalar(castBlue, 1.0, castRed));
}

// Focus blur scaled to the plate: a small plate's digits are only a few
// pixels wide, and no one reads them through a blur wider than a stroke.
void Blur(cv::Mat& image, double plateWidth, RandomSource& random) {
  // 40 % stay sharp, 40 % get a focus blur and 20 % a short motion blur.
  const double pick = random.Uniform(0, 1);
  if (pick < 0.4) return;
  if (pick < 0.8) {
    // The cap takes hold below a plate width of 288: at 150 pixels sigma is at most 0.83.
    cv::GaussianBlur(image, image, cv::Size(0, 0), std::min(random.Uniform(0.5, 1.6), plateWidth / 180));
    return;
  }
  // Motion blur along a random direction.
  const int length = std::min(random.Int(3, 7), std::max(3, static_cast<int>(plateWidth / 60)));
  // The length is capped at a sixtieth of the plate's width but never below 3, so a plate of 300
  // pixels gets at most 5.
  cv::Mat kernel = cv::Mat::zeros(length, length, CV_32F);
  const double angle = random.Uniform(0, CV_PI);
  const cv::Point2f centre(length / 2.0f, length / 2.0f);
  const cv::Point2f reach(static_cast<float>(std::cos(angle) * length / 2), static_cast<float>(std::sin(angle) * length / 2));
  cv::line(kernel, centre - reach, centre + reach, cv::Scalar(1.0), 1);
  kernel /= std::max(1.0, cv::sum(kernel)[0]);
  cv::filter2D(image, image, -1, kernel);
}

void Noise(cv::Mat& image, RandomSource& random) {
  // About one photo in ten draws a sigma under 1 and gets no noise here.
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

// Coding and decoding leaves real JPEG artefacts in the pixels. If the encoder fails, the image
// stays as it was.
void JpegCode(cv::Mat& image, int quality) {
  std::vector<std::uint8_t> bytes;
  if (!cv::imencode(".jpg", image, bytes, {cv::IMWRITE_JPEG_QUALITY, quality})) return;
  image = cv::imdecode(bytes, cv::IMREAD_COLOR);
}

// Weak colour draws from a stream of its own, apart from the photo's.
constexpr std::uint64_t kWeakColourStream = 0x5EA4C0101ULL;

// Maps corners as the clockwise turns map pixels; `scene` is the size before the turn. In 1280 x
// 720 the point (100, 50) goes to (669, 100), (1179, 669) or (50, 1179) after one, two or three
// turns. Entry i stays the same corner of the plate, so the first is its own top left even when
// the photo is upside down.
std::array<cv::Point2f, 4> TurnedCorners(const std::vector<cv::Point2f>& corners, cv::Size scene, int quarterTurns) {
  std::array<cv::Point2f, 4> turned{};
  const float right = static_cast<float>(scene.width - 1);
  const float bottom = static_cast<float>(scene.height - 1);
  for (std::size_t i = 0; i < turned.size() && i < corners.size(); ++i) {
    const cv::Point2f p = corners[i];
    switch (quarterTurns) {
      case 1: turned[i] = {bottom - p.y, p.x}; break;
      case 2: turned[i] = {right - p.x, bottom - p.y}; break;
      case 3: turned[i] = {p.y, right - p.x}; break;
      default: turned[i] = p;
    }
  }
  return turned;
}

}  // namespace

// Expects a single kind. A combination of flags matches no case and reads as plain.
std::string_view KindName(PhotoKind kind) {
  switch (kind) {
    case PhotoKind::kPlain: return "plain";
    case PhotoKind::kEdgeDigits: return "edge digits";
    case PhotoKind::kSmall: return "small";
    case PhotoKind::kBusyBackground: return "busy background";
    case PhotoKind::kGlare: return "glare";
    case PhotoKind::kAngle: return "angle";
    case PhotoKind::kNight: return "night";
    case PhotoKind::kDirt: return "dirt";
    case PhotoKind::kFrame: return "frame and screws";
    case PhotoKind::kMotionBlur: return "motion blur";
    case PhotoKind::kWeakColour: return "weak colour";
  }
  return "plain";
}

// Each photo depends only on the seed, its index and the options, so photos can be made in any
// order or one at a time.
GeneratedPhoto GeneratePhoto(std::uint64_t seed, std::uint64_t index, const PhotoOptions& options) {
  RandomSource random(MixSeed(seed, index));
  // With a separate stream, a change of weakColourShare leaves the scene, plate, view and noise
  // draws of every photo as they were.
  RandomSource colourRandom(MixSeed(seed ^ kWeakColourStream, index));
  GeneratedPhoto photo;
  // value_or evaluates its argument even when the option is set, so the draw is used up either way
  // and those after it do not shift. The kind below works the same way.
  const cv::Size size = options.size.value_or(random.Chance(0.5) ? cv::Size(1280, 720) : cv::Size(896, 720));
  const bool withPlate = random.Chance(options.plateShare);

  const PhotoKind mainKind = options.kind.value_or(RandomMainKind(random));
  unsigned kinds = static_cast<unsigned>(mainKind);
  // The second kind may equal the first, and then the photo has just one.
  if (random.Chance(options.secondKindShare)) kinds |= static_cast<unsigned>(random.Pick(
      std::vector<PhotoKind>(kDrawnKinds.begin(), kDrawnKinds.end())));
  // A requested kind decides alone, and the share is not consulted.
  const bool weakColour = options.kind ? *options.kind == PhotoKind::kWeakColour
                                       : colourRandom.Chance(options.weakColourShare);
  if (weakColour) kinds |= static_cast<unsigned>(PhotoKind::kWeakColour);

  const SceneKind sceneKind = HasKind(kinds, PhotoKind::kBusyBackground) ? SceneKind::kBusy : RandomSceneKind(random);
  Scene scene = DrawScene(sceneKind, size, random);
  // Added before the plate is placed, so the streaks lie on the paint and not across the plate.
  if (sceneKind == SceneKind::kCar && random.Chance(0.4)) AddGloss(scene.bgr, random);

  // Drawn and projected even for a photo without a plate: the view and corners are still used for
  // the glare and blur.
  const std::string digits = RandomPlateNumber(random);
  PlateLook look = RandomPlateLook(random);
  look.edgeDigits = HasKind(kinds, PhotoKind::kEdgeDigits);
  if (look.edgeDigits && random.Chance(0.7)) look.blueStrip = true;
  constexpr double kPixelsPerMm = 2.0;
  cv::Mat plate = DrawPlate(options.plate.value_or(digits), look, kPixelsPerMm);
  cv::Rect plateBox(0, 0, plate.cols, plate.rows);
  // From here `plate` is the framed image and plateBox marks the bare plate inside it, so the
  // outline includes the frame while plateCorners does not.
  if (HasKind(kinds, PhotoKind::kFrame)) {
    FramedPlate framed = FramePlate(plate, kPixelsPerMm, random);
    plate = framed.bgr;
    plateBox = framed.plateBox;
  }
  const View view = RandomView(scene, kinds, random);
  std::vector<cv::Point2f> plateCorners;
  const std::vector<cv::Point2f> outline = Project(scene, plate.size(), plateBox, view, plateCorners);
  // Covers the frame too, since it is taken from the outer outline.
  const cv::Rect keepOut = withPlate ? cv::boundingRect(outline) : cv::Rect();
  if (sceneKind == SceneKind::kClutter) {
    DrawClutter(scene.bgr, random.Int(8, 20), keepOut, random);
  } else if (random.Chance(0.5)) {
    DrawClutter(scene.bgr, random.Int(1, 5), keepOut, random);
  }
  if (withPlate) {
    photo.plate = options.plate.value_or(digits);
    photo.kinds = kinds;
    PlacePlate(scene.bgr, plate, outline);
    // Dirt goes on before the light, so that shadow and night darken it together with the plate.
    if (HasKind(kinds, PhotoKind::kDirt)) AddDirt(scene.bgr, plateCorners, random);
  }
  // Without a plate this is empty, which makes the night leave out the plate's lamps and lets weak
  // colour fall anywhere. The glare below takes plateCorners instead and lands where the plate
  // would have been.
  const std::vector<cv::Point2f> lit = withPlate ? plateCorners : std::vector<cv::Point2f>{};
  // A photo without a plate is made hard the same ways where it can be.
  if (HasKind(kinds, PhotoKind::kGlare)) AddGlare(scene.bgr, plateCorners, random);
  if (HasKind(kinds, PhotoKind::kNight)) {
    MakeNight(scene.bgr, lit, random);
  } else {
    Light(scene.bgr, random);
  }
  // Comes after the light, whose colour cast would otherwise tint a greyed photo again.
  if (weakColour) WeakenColour(scene.bgr, lit, colourRandom);
  if (HasKind(kinds, PhotoKind::kMotionBlur)) {
    // Streaks up to about one and a half strokes of a digit long: longer, and
    // no one reads the digits either.
    AddMotionBlur(scene.bgr, std::max(4.0, view.plateWidth * random.Uniform(0.012, 0.028)), random);
  } else {
    Blur(scene.bgr, view.plateWidth, random);
  }
  if (sceneKind == SceneKind::kBusy) cv::GaussianBlur(scene.bgr, scene.bgr, cv::Size(0, 0), random.Uniform(0.6, 1.2));
  // Added after the blurs, which would smooth the grain away, and before the JPEG coding, which
  // then works on it as in a camera.
  Noise(scene.bgr, random);
  // A minimum of 0 or less skips the coding; a maximum below the minimum is raised to it, so the
  // range is never reversed.
  if (options.jpegQualityMin > 0) {
    JpegCode(scene.bgr, random.Int(options.jpegQualityMin, std::max(options.jpegQualityMin, options.jpegQualityMax)));
  }

  // This is the last draw, so the picture is the same with turns allowed or not, apart from the
  // turn. Upright gets 55 % and each other turn 15 %.
  if (options.allowTurns) {
    const double pick = random.Uniform(0, 1);
    photo.quarterTurns = pick < 0.55 ? 0 : pick < 0.7 ? 1 : pick < 0.85 ? 2 : 3;
  }
  // Uses the size before the rotation below, as TurnedCorners expects.
  if (withPlate) photo.plateCorners = TurnedCorners(plateCorners, scene.bgr.size(), photo.quarterTurns);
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
