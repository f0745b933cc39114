/*
 * Paints the picture that a plate is later set into. DrawScene hands the work to one of four
 * painters, each of which fills a BGR image and proposes a centre for the plate; DrawClutter is a
 * separate step that scatters shapes over an image. Outside the busy scene, random hues are drawn
 * again until they are not yellow, and deliberate yellow comes from the decoys. Randomness comes
 * from the caller's RandomSource, directly or as a seed for OpenCV's generator, so adding,
 * dropping or moving a draw changes everything drawn after it for the same seed.
 */
#include "scene_backgrounds.h"

#include <string>
#include <vector>

#include <opencv2/imgproc.hpp>

namespace plategen {

namespace {

// Car paints, BGR; none of them plate yellow.
const std::vector<cv::Scalar> kPaints = {
    {235, 235, 235}, {25, 25, 28},   {180, 180, 185}, {110, 110, 112}, {30, 30, 170},
    {140, 60, 20},   {40, 80, 30},   {170, 185, 200}, {60, 40, 90},    {90, 90, 60},
};

// Scaling the three channels alike keeps the hue. A factor above 1 can pass 255 (235 * 1.1 =
// 258.5); the value is clamped when it is written to an 8-bit image.
cv::Scalar Shade(const cv::Scalar& colour, double factor) {
  return cv::Scalar(colour[0] * factor, colour[1] * factor, colour[2] * factor);
}

// OpenCV stores 8-bit hue as half degrees, so 8 to 45 means 16 to 90 degrees, from orange to
// yellow-green. The saturation and brightness floors let greys and near-blacks pass as not yellow.
// BGR (0, 200, 240) has a hue of 50 degrees, stored as 25, and counts as yellow.
bool LooksYellow(const cv::Scalar& bgr) {
  cv::Mat pixel(1, 1, CV_8UC3, bgr);
  cv::Mat hsv;
  cv::cvtColor(pixel, hsv, cv::COLOR_BGR2HSV);
  const cv::Vec3b v = hsv.at<cv::Vec3b>(0, 0);
  return v[0] >= 8 && v[0] <= 45 && v[1] >= 40 && v[2] >= 35;
}

// Any colour but plate yellow: yellow appears only where it is meant to.
cv::Scalar RandomColour(RandomSource& random) {
  // Each rejected colour uses up three more draws, so the number of draws per call varies.
  for (;;) {
    const cv::Scalar colour(random.Uniform(0, 255), random.Uniform(0, 255), random.Uniform(0, 255));
    if (!LooksYellow(colour)) return colour;
  }
}

void VerticalGradient(cv::Mat& image, const cv::Scalar& top, const cv::Scalar& bottom) {
  for (int y = 0; y < image.rows; ++y) {
    // The max keeps a one-row image from dividing by zero; otherwise t runs from 0 in the top row
    // to 1 in the bottom row.
    const double t = double(y) / std::max(1, image.rows - 1);
    image.row(y).setTo(top * (1 - t) + bottom * t);
  }
}

// The sum is made in signed 16 bits because noise can be negative; converting back clamps it, so
// 250 + 9 becomes 255 and 2 - 5 becomes 0. Seeding a cv::RNG costs `random` a single draw whatever
// the image size.
void AddGrain(cv::Mat& image, double sigma, RandomSource& random) {
  cv::Mat noise(image.size(), CV_16SC3);
  cv::RNG rng(static_cast<std::uint64_t>(random.Int(0, 1 << 30)));
  rng.fill(noise, cv::RNG::NORMAL, cv::Scalar::all(0), cv::Scalar::all(sigma));
  cv::Mat wide;
  image.convertTo(wide, CV_16SC3);
  wide += noise;
  wide.convertTo(image, CV_8UC3);
}

// Parts are painted from back to front, each over the earlier ones. The order matters: the bumper
// can reach down to 0.85 of the height while the road may start at 0.8, and the bumper has to
// cover it.
Scene DrawCar(cv::Size size, RandomSource& random) {
  Scene scene;
  scene.bgr = cv::Mat(size, CV_8UC3);
  const cv::Scalar paint = random.Pick(kPaints);
  VerticalGradient(scene.bgr, Shade(paint, random.Uniform(0.8, 1.1)), Shade(paint, random.Uniform(0.55, 0.85)));
  const int w = size.width;
  const int h = size.height;
  // Road under the car.
  const int roadTop = static_cast<int>(h * random.Uniform(0.8, 0.95));
  cv::rectangle(scene.bgr, cv::Rect(0, roadTop, w, h - roadTop), cv::Scalar::all(random.Uniform(60, 110)), cv::FILLED);
  // Bumper band, where the plate goes.
  const int bumperTop = static_cast<int>(h * random.Uniform(0.45, 0.6));
  const int bumperHeight = static_cast<int>(h * random.Uniform(0.15, 0.25));
  const cv::Scalar bumper = random.Chance(0.5) ? Shade(paint, 0.8) : cv::Scalar::all(random.Uniform(20, 60));
  cv::rectangle(scene.bgr, cv::Rect(0, bumperTop, w, bumperHeight), bumper, cv::FILLED);
  // Grille above the bumper and lamps on both sides.
  const int grilleWidth = static_cast<int>(w * random.Uniform(0.3, 0.5));
  // The grille ends about 0.03 of the height above the bumper. With h = 480 and bumperTop = 240 it
  // starts at row 153, is 72 high and ends at 225.
  const cv::Rect grille((w - grilleWidth) / 2, static_cast<int>(bumperTop - h * 0.18), grilleWidth,
                        static_cast<int>(h * 0.15));
  cv::rectangle(scene.bgr, grille, cv::Scalar::all(random.Uniform(15, 45)), cv::FILLED);
  // The step is drawn anew for each slat, so the spacing is uneven.
  for (int y = grille.y + 6; y < grille.br().y; y += random.Int(8, 16)) {
    cv::line(scene.bgr, cv::Point(grille.x, y), cv::Point(grille.br().x, y), cv::Scalar::all(random.Uniform(90, 160)),
             2);
  }
  // Near-white headlamps make this the front of a car, red lamps (BGR order) the back.
  const cv::Scalar lamp = random.Chance(0.7) ? cv::Scalar(230, 235, 240) : cv::Scalar(40, 40, 200);
  const cv::Size lampSize(static_cast<int>(w * 0.09), static_cast<int>(h * 0.05));
  cv::ellipse(scene.bgr, cv::Point(static_cast<int>(w * 0.14), grille.y + grille.height / 2), lampSize, 0, 0, 360, lamp,
              cv::FILLED, cv::LINE_AA);
  cv::ellipse(scene.bgr, cv::Point(static_cast<int>(w * 0.86), grille.y + grille.height / 2), lampSize, 0, 0, 360,
              lamp, cv::FILLED, cv::LINE_AA);
  scene.plateCentre = cv::Point2f(static_cast<float>(w * random.Uniform(0.35, 0.65)),
                                  static_cast<float>(bumperTop + bumperHeight * random.Uniform(0.3, 0.7)));
  // Comes last so that the grain lies over all the painted parts alike.
  AddGrain(scene.bgr, 3, random);
  return scene;
}

Scene DrawRoad(cv::Size size, RandomSource& random) {
  Scene scene;
  scene.bgr = cv::Mat(size, CV_8UC3, cv::Scalar::all(random.Uniform(70, 120)));
  // Grain goes on before the markings, so the surface is rough and the dashes stay smooth.
  AddGrain(scene.bgr, 14, random);
  // Lane markings, white dashes.
  const int lanes = random.Int(1, 3);
  for (int i = 0; i < lanes; ++i) {
    const cv::Scalar marking = cv::Scalar::all(random.Uniform(190, 235));
    const int x = random.Int(0, size.width);
    const double slant = random.Uniform(-0.4, 0.4);
    // Dashes of 60 rows with gaps of 60, all on one slanted line. With x = 100 and slant = 0.4 the
    // second dash runs from (148, 120) to (172, 180).
    for (int y = 0; y < size.height; y += 120) {
      cv::line(scene.bgr, cv::Point(x + static_cast<int>(slant * y), y),
               cv::Point(x + static_cast<int>(slant * (y + 60)), y + 60), marking, random.Int(6, 14));
    }
  }
  scene.plateCentre = cv::Point2f(static_cast<float>(size.width * random.Uniform(0.3, 0.7)),
                                  static_cast<float>(size.height * random.Uniform(0.3, 0.7)));
  return scene;
}

// Only the backdrop: the shapes come from a later call to DrawClutter.
Scene DrawClutterScene(cv::Size size, RandomSource& random) {
  Scene scene;
  scene.bgr = cv::Mat(size, CV_8UC3);
  VerticalGradient(scene.bgr, RandomColour(random), RandomColour(random));
  scene.plateCentre = cv::Point2f(static_cast<float>(size.width * random.Uniform(0.25, 0.75)),
                                  static_cast<float>(size.height * random.Uniform(0.25, 0.75)));
  return scene;
}

// Many-coloured, smooth and rough at once: random colour fields at three
// scales, saturated, with grain. Yellow appears too: only the plate's black
// border parts it from the plate.
Scene DrawBusy(cv::Size size, RandomSource& random) {
  Scene scene;
  cv::Mat sum(size, CV_32FC3, cv::Scalar::all(0));
  double weight = 1.0;
  for (const int cells : {4, 12, 40}) {
    // The grid follows the image's proportions, so the patches come out roughly square: 640 x 480
    // with 12 cells gives 11 rows and 14 columns. The extra 2 keeps a very wide image from getting
    // a grid without rows.
    cv::Mat coarse(cells * size.height / size.width + 2, cells + 2, CV_8UC3);
    cv::RNG rng(static_cast<std::uint64_t>(random.Int(0, 1 << 30)));
    rng.fill(coarse, cv::RNG::UNIFORM, cv::Scalar::all(0), cv::Scalar::all(256));
    cv::Mat fine;
    // Cubic interpolation can overshoot 0 to 255, and floats keep the excess. The type also has to
    // match `sum`.
    coarse.convertTo(coarse, CV_32FC3);
    cv::resize(coarse, fine, size, 0, 0, cv::INTER_CUBIC);
    sum += fine * weight;
    weight *= 0.55;
  }
  // Divides by the total of the three weights, 1.8525, to return to the 0 to 255 scale. Change it
  // together with the list of scales or the 0.55 above.
  sum /= 1.0 + 0.55 + 0.55 * 0.55;
  // Stretch the contrast around the middle so that colours come out bold.
  sum = (sum - cv::Scalar::all(128)) * random.Uniform(1.6, 2.4) + cv::Scalar::all(128);
  // Clamps what the stretch pushed out of range: at a factor of 2, 200 becomes 272 and is stored
  // as 255.
  sum.convertTo(scene.bgr, CV_8UC3);
  AddGrain(scene.bgr, random.Uniform(6, 14), random);
  scene.plateCentre = cv::Point2f(static_cast<float>(size.width * random.Uniform(0.25, 0.75)),
                                  static_cast<float>(size.height * random.Uniform(0.3, 0.7)));
  return scene;
}

// Now and then a yellow shape that is no plate: a disc, a short thick stroke
// (like a road marking) or a square sign, kept away from the plate.
void DrawYellowDecoy(cv::Mat& image, const cv::Rect& keepOut, RandomSource& random) {
  if (!random.Chance(0.15)) return;
  const cv::Scalar yellow(random.Uniform(0, 50), random.Uniform(185, 215), random.Uniform(225, 255));
  // The max keeps the range valid for low images: 64 rows would give an upper end of 10, below the
  // 20 it starts from.
  const int side = random.Int(20, std::max(21, image.rows / 6));
  const cv::Point at(random.Int(0, image.cols - side), random.Int(0, image.rows - side));
  const cv::Rect box(at, cv::Size(side, side));
  // Grows with the decoy, so larger ones stay further away: a side of 40 keeps 30 pixels clear
  // around `keepOut`.
  const int margin = side / 2 + 10;
  const cv::Rect guard(keepOut.x - margin, keepOut.y - margin, keepOut.width + 2 * margin, keepOut.height + 2 * margin);
  // A decoy that comes too close is dropped, not moved, so fewer appear than the chance above
  // suggests.
  if ((box & guard).area() > 0) return;
  switch (random.Int(0, 2)) {
    case 0:
      cv::circle(image, at + cv::Point(side / 2, side / 2), side / 2, yellow, cv::FILLED, cv::LINE_AA);
      break;
    case 1:
      cv::line(image, at, at + cv::Point(side, side / 3), yellow, std::max(3, side / 10), cv::LINE_AA);
      break;
    default:
      cv::rectangle(image, box, yellow, cv::FILLED);
      cv::putText(image, std::string(1, static_cast<char>('A' + random.Int(0, 25))), at + cv::Point(side / 5, side * 4 / 5),
                  cv::FONT_HERSHEY_SIMPLEX, side / 40.0, cv::Scalar(20, 20, 20), std::max(1, side / 15));
  }
}

}  // namespace

// Only the yellow decoys respect `keepOut`. Other shapes may fall across it, so a plate has to be
// drawn after this call to stay uncovered. Later shapes can also hide earlier decoys.
void DrawClutter(cv::Mat& image, int count, const cv::Rect& keepOut, RandomSource& random) {
  const int w = image.cols;
  const int h = image.rows;
  // Can land one past the last column or row; OpenCV clips what lies outside the image.
  const auto point = [&] { return cv::Point(random.Int(0, w), random.Int(0, h)); };
  for (int i = 0; i < count; ++i) {
    DrawYellowDecoy(image, keepOut, random);
    const cv::Scalar colour = RandomColour(random);
    switch (random.Int(0, 4)) {
      case 0:
        cv::rectangle(image, point(), point(), colour, random.Chance(0.5) ? cv::FILLED : random.Int(2, 8));
        break;
      case 1:
        // The radius range needs an image at least 40 high; at 64 it is 10 to 16.
        cv::circle(image, point(), random.Int(10, h / 4), colour, random.Chance(0.6) ? cv::FILLED : random.Int(2, 8),
                   cv::LINE_AA);
        break;
      case 2:
        cv::line(image, point(), point(), colour, random.Int(2, 12), cv::LINE_AA);
        break;
      case 3: {
        std::string text;
        const int length = random.Int(3, 9);
        for (int k = 0; k < length; ++k) text += static_cast<char>(random.Chance(0.5) ? 'A' + random.Int(0, 25) : '0' + random.Int(0, 9));
        cv::putText(image, text, point(), cv::FONT_HERSHEY_SIMPLEX, random.Uniform(0.6, 2.5), colour,
                    random.Int(1, 5), cv::LINE_AA);
        break;
      }
      default: {
        std::vector<cv::Point> polygon;
        const int corners = random.Int(3, 6);
        // Corners come in random order, so the outline may cross itself.
        for (int k = 0; k < corners; ++k) polygon.push_back(point());
        cv::fillPoly(image, std::vector<std::vector<cv::Point>>{polygon}, colour, cv::LINE_AA);
        break;
      }
    }
  }
}

Scene DrawScene(SceneKind kind, cv::Size size, RandomSource& random) {
  switch (kind) {
    case SceneKind::kCar:
      return DrawCar(size, random);
    case SceneKind::kRoad:
      return DrawRoad(size, random);
    case SceneKind::kBusy:
      return DrawBusy(size, random);
    // Leaves the switch for the return below, which also serves any value outside the enum.
    // Without a default label, compilers can warn when a new kind has no case.
    case SceneKind::kClutter:
      break;
  }
  return DrawClutterScene(size, random);
}

}  // namespace plategen
