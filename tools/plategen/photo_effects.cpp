/*
 * Spoils an 8-bit BGR photo in place with glare, dirt, blur, night light, weak colour or gloss.
 * Apart from the motion blur, the effects build a one-channel float map of the photo's size and
 * hand it to a shared helper that mixes in a colour, pulls pixels towards grey or multiplies them.
 * Plate outlines hold four corners clockwise from the top left; the night and weak colour effects
 * also take an empty outline for a photo without a plate. Random choices come from the caller's
 * source, so adding or moving a draw changes later results for the same seed.
 */
#include "photo_effects.h"

#include <algorithm>
#include <cmath>

#include <opencv2/imgproc.hpp>

namespace plategen {

namespace {

// An empty outline gives (0, 0), as the divisor is at least 1.
cv::Point2f Centre(const std::vector<cv::Point2f>& outline) {
  cv::Point2f sum(0, 0);
  for (const auto& p : outline) sum += p;
  return sum * (1.0f / static_cast<float>(std::max<std::size_t>(1, outline.size())));
}

// Mean length of the top and bottom edges. It indexes four corners, so an empty outline must be
// caught before the call.
double Width(const std::vector<cv::Point2f>& outline) {
  return (cv::norm(outline[1] - outline[0]) + cv::norm(outline[2] - outline[3])) / 2;
}

// A point inside the outline: bilinear in the quadrilateral.
cv::Point2f Inside(const std::vector<cv::Point2f>& o, double u, double v) {
  // u runs from left to right and v from top to bottom, so v = 0.6 lies three fifths of the way
  // down the plate however it is tilted.
  const cv::Point2f top = o[0] + (o[1] - o[0]) * static_cast<float>(u);
  const cv::Point2f bottom = o[3] + (o[2] - o[3]) * static_cast<float>(u);
  return top + (bottom - top) * static_cast<float>(v);
}

// The mask holds 0 to 255; callers scale it by 1/255 to get an opacity.
cv::Mat OutlineMask(cv::Size size, const std::vector<cv::Point2f>& outline) {
  std::vector<cv::Point> polygon;
  for (const auto& p : outline) polygon.emplace_back(cvRound(p.x), cvRound(p.y));
  cv::Mat mask = cv::Mat::zeros(size, CV_8UC1);
  cv::fillConvexPoly(mask, polygon, cv::Scalar(255), cv::LINE_AA);
  return mask;
}

// photo = photo * (1 - a) + colour * a, with a = alpha (0..1 float), where
// alpha is not zero.
void Blend(cv::Mat& photo, const cv::Mat& alpha, const cv::Scalar& colour) {
  cv::Mat touched;
  // An opacity of 0.002 moves a pixel by at most about half a level (255 * 0.002 = 0.51), so such
  // pixels are ignored and the float work is limited to the box around the rest.
  cv::compare(alpha, 0.002, touched, cv::CMP_GT);
  const cv::Rect box = cv::boundingRect(touched);
  if (box.empty()) return;
  cv::Mat wide, a3;
  photo(box).convertTo(wide, CV_32FC3);
  cv::merge(std::vector<cv::Mat>{alpha(box), alpha(box), alpha(box)}, a3);
  const cv::Mat ground(box.size(), CV_32FC3, colour);
  wide += (ground - wide).mul(a3);
  // photo(box) shares the photo's pixels. Size and type already match, so the conversion writes
  // into the photo itself instead of allocating a new matrix.
  wide.convertTo(photo(box), CV_8UC3);
}

// Moves each pixel towards its own grey, leaving `keep` (a CV_32F map, 0 to
// 1) of its colour.
void Desaturate(cv::Mat& photo, const cv::Mat& keep) {
  cv::Mat grey, wide, grey3, keep3;
  cv::cvtColor(photo, grey, cv::COLOR_BGR2GRAY);
  grey.convertTo(grey, CV_32F);
  cv::merge(std::vector<cv::Mat>{grey, grey, grey}, grey3);
  cv::merge(std::vector<cv::Mat>{keep, keep, keep}, keep3);
  photo.convertTo(wide, CV_32FC3);
  // With grey 100, a channel at 200 and keep 0.2 the result is 100 + 100 * 0.2 = 120; keep 1
  // changes nothing and keep 0 leaves pure grey.
  wide = grey3 + (wide - grey3).mul(keep3);
  wide.convertTo(photo, CV_8UC3);
}

// A soft patch over the plate (somewhere in the photo without one): the
// plate's outline grown by `grow` of its width all round, blurred, 1 at most.
cv::Mat PatchOver(cv::Size size, const std::vector<cv::Point2f>& plateOutline, double grow, RandomSource& random) {
  cv::Mat patch = cv::Mat::zeros(size, CV_32F);
  cv::Point2f centre;
  double width = 0;
  if (plateOutline.empty()) {
    centre = cv::Point2f(static_cast<float>(random.Uniform(0.2, 0.8) * size.width),
                         static_cast<float>(random.Uniform(0.2, 0.8) * size.height));
    width = size.width * random.Uniform(0.15, 0.4);
    cv::ellipse(patch, centre, cv::Size(cvRound(width / 2), cvRound(width / 6)), 0, 0, 360, cv::Scalar(1.0), cv::FILLED);
  } else {
    centre = Centre(plateOutline);
    width = Width(plateOutline);
    OutlineMask(size, plateOutline).convertTo(patch, CV_32F, 1.0 / 255);
  }
  // A plate 300 pixels wide with grow 0.1 is widened by 30 pixels on each side, then softened with
  // a sigma of 9. The lower bound of 1 keeps the dilation kernel valid for tiny plates.
  const int reach = std::max(1, cvRound(grow * width));
  cv::dilate(patch, patch, cv::getStructuringElement(cv::MORPH_ELLIPSE, cv::Size(2 * reach + 1, 2 * reach + 1)));
  cv::GaussianBlur(patch, patch, cv::Size(0, 0), std::max(1.0, 0.3 * reach));
  return patch;
}

}  // namespace

void WeakenColour(cv::Mat& photo, const std::vector<cv::Point2f>& plateOutline, RandomSource& random) {
  const double pick = random.Uniform(0, 1);
  // The three ways get 40, 30 and 30 % of the picks.
  if (pick < 0.4) {
    // White light: the whole photo dull and lifted towards white.
    const double keep = random.Chance(0.3) ? 0.0 : random.Uniform(0.0, 0.2);
    Desaturate(photo, cv::Mat(photo.size(), CV_32F, cv::Scalar(keep)));
    // Maps 0 to 255 * lift and leaves 255 where it is: a lift of 0.2 raises black to 51, which
    // lowers contrast but keeps the order of dark and light.
    const double lift = random.Uniform(0.0, 0.2);
    photo.convertTo(photo, CV_8UC3, 1 - lift, 255 * lift);
    return;
  }
  if (pick < 0.7) {
    // A glare over the whole plate of a dull photo.
    Desaturate(photo, cv::Mat(photo.size(), CV_32F, cv::Scalar(random.Uniform(0.2, 0.5))));
    cv::Mat alpha = PatchOver(photo.size(), plateOutline, random.Uniform(0.05, 0.3), random);
    alpha *= random.Uniform(0.5, 0.7);
    Blend(photo, alpha, cv::Scalar(250, 252, 255));
    return;
  }
  // Shade: dark and dull over the plate and around it.
  const cv::Mat shade = PatchOver(photo.size(), plateOutline, random.Uniform(0.2, 1.0), random);
  const double keep = random.Uniform(0.05, 0.25);
  const double gain = random.Uniform(0.35, 0.6);
  // Where shade is 1 the pixel keeps only `keep` of its colour and `gain` of its brightness; where
  // it is 0 nothing changes. Half shade with gain 0.5 multiplies by 0.75.
  Desaturate(photo, 1 - shade * (1 - keep));
  ScaleByMap(photo, 1 - shade * (1 - gain), cv::Scalar(1, 1, 1));
}

// Needs a plate outline of four corners, as the patch is sized and placed by it.
void AddGlare(cv::Mat& photo, const std::vector<cv::Point2f>& plateOutline, RandomSource& random) {
  const double width = Width(plateOutline);
  const cv::Point2f centre = Inside(plateOutline, random.Uniform(0.1, 0.9), random.Uniform(0.1, 0.9));
  const double radius = width * random.Uniform(0.15, 0.35);
  const double stretch = random.Uniform(1.0, 2.2);
  const double angle = random.Uniform(0, CV_PI);
  const double strength = random.Uniform(0.45, 0.72);
  // A soft ellipse: drawn sharp, then blurred about as wide as it is.
  cv::Mat alpha(photo.size(), CV_32F, cv::Scalar(0));
  cv::ellipse(alpha, centre, cv::Size(cvRound(radius * stretch), cvRound(radius)), angle * 180 / CV_PI, 0, 360,
              cv::Scalar(1.0), cv::FILLED, cv::LINE_AA);
  cv::GaussianBlur(alpha, alpha, cv::Size(0, 0), radius * 0.6);
  double peak = 0;
  cv::minMaxLoc(alpha, nullptr, &peak);
  if (peak <= 0) return;
  // Blurring lowers the peak by an amount that depends on the ellipse, so the map is rescaled to
  // peak at exactly `strength`. At 0.6 a blue value of 40 becomes 166 and one of 200 becomes 230:
  // the digit stays darker than its ground.
  alpha *= strength / peak;
  Blend(photo, alpha, cv::Scalar(250, 252, 255));
}

void AddDirt(cv::Mat& photo, const std::vector<cv::Point2f>& plateOutline, RandomSource& random) {
  const double width = Width(plateOutline);
  const cv::Scalar brown(random.Uniform(30, 60), random.Uniform(60, 90), random.Uniform(90, 120));
  cv::Mat alpha;
  OutlineMask(photo.size(), plateOutline).convertTo(alpha, CV_32F, random.Uniform(0.08, 0.25) / 255.0);
  cv::Mat spots = cv::Mat::zeros(photo.size(), CV_32F);
  const int splashes = random.Int(8, 30);
  for (int i = 0; i < splashes; ++i) {
    // Six in ten splashes are held to the lowest 40 % of the plate and the others fall anywhere on
    // it, so about three quarters end up low.
    const cv::Point2f at = Inside(plateOutline, random.Uniform(0, 1), random.Uniform(random.Chance(0.6) ? 0.6 : 0, 1));
    const int radius = std::max(1, static_cast<int>(width * random.Uniform(0.004, 0.018)));
    cv::circle(spots, at, radius, cv::Scalar(random.Uniform(0.25, 0.6)), cv::FILLED, cv::LINE_AA);
  }
  cv::GaussianBlur(spots, spots, cv::Size(0, 0), std::max(0.6, width * 0.004));
  // Overlapping splashes overwrite each other, so the sum stays within 0.6 + 0.25 = 0.85 and the
  // plate shows through everywhere.
  alpha += spots;
  Blend(photo, alpha, brown);
  // Specks: single dark or light pixels.
  const int specks = static_cast<int>(width * random.Uniform(0.2, 0.6));
  for (int i = 0; i < specks; ++i) {
    const cv::Point2f at = Inside(plateOutline, random.Uniform(0, 1), random.Uniform(0, 1));
    const cv::Point p(cvRound(at.x), cvRound(at.y));
    // at() does not check its range in release builds, and an outline may reach past the photo's
    // edge.
    if (p.x < 0 || p.y < 0 || p.x >= photo.cols || p.y >= photo.rows) continue;
    photo.at<cv::Vec3b>(p) = random.Chance(0.7) ? cv::Vec3b(40, 55, 70) : cv::Vec3b(200, 210, 215);
  }
}

void AddMotionBlur(cv::Mat& photo, double length, RandomSource& random) {
  // The | 1 makes the size odd, so that the kernel has a middle pixel: 6 becomes 7, and 7 stays.
  const int size = std::max(3, static_cast<int>(std::lround(length)) | 1);
  cv::Mat kernel = cv::Mat::zeros(size, size, CV_32F);
  const double angle = random.Uniform(-0.35, 0.35) + (random.Chance(0.15) ? CV_PI / 2 : 0);
  const cv::Point2f centre(size / 2.0f, size / 2.0f);
  const cv::Point2f reach(static_cast<float>(std::cos(angle) * length / 2), static_cast<float>(std::sin(angle) * length / 2));
  cv::line(kernel, centre - reach, centre + reach, cv::Scalar(1.0), 1, cv::LINE_AA);
  // Weights that add up to 1 keep the photo's brightness.
  kernel /= std::max(1e-6, cv::sum(kernel)[0]);
  cv::filter2D(photo, photo, -1, kernel);
}

void MakeNight(cv::Mat& photo, const std::vector<cv::Point2f>& plateOutline, RandomSource& random) {
  const double gain = random.Uniform(0.22, 0.38);
  const bool sodium = random.Chance(0.5);
  // Channels are in BGR order: the first cast is orange, the second bluish.
  const cv::Scalar cast = sodium ? cv::Scalar(0.7, 0.95, 1.15) : cv::Scalar(1.1, 1.0, 0.9);
  cv::Mat plateLight;
  if (!plateOutline.empty()) {
    OutlineMask(photo.size(), plateOutline).convertTo(plateLight, CV_32F, 1.0 / 255);
    cv::GaussianBlur(plateLight, plateLight, cv::Size(0, 0), std::max(2.0, Width(plateOutline) * 0.1));
  }
  const double plateGain = random.Uniform(1.4, 2.2);  // the station's lamps on the reflective plate
  cv::Mat gainMap(photo.size(), CV_32F, cv::Scalar(gain));
  // With gain 0.3 and plateGain 2 the plate is scaled by 0.6 and the scene by 0.3, with a soft
  // passage between them from the blurred mask.
  if (!plateLight.empty()) gainMap = gain * (1 + plateLight * (plateGain - 1));
  ScaleByMap(photo, gainMap, cast);
  // Headlight glows near the top corners.
  for (int i = 0; i < 2; ++i) {
    if (!random.Chance(0.6)) continue;
    const cv::Point at(static_cast<int>(photo.cols * (i == 0 ? random.Uniform(0.05, 0.25) : random.Uniform(0.75, 0.95))),
                       static_cast<int>(photo.rows * random.Uniform(0.2, 0.45)));
    cv::Mat glow = cv::Mat::zeros(photo.size(), CV_32F);
    cv::circle(glow, at, static_cast<int>(photo.rows * random.Uniform(0.03, 0.07)), cv::Scalar(1.0), cv::FILLED);
    cv::GaussianBlur(glow, glow, cv::Size(0, 0), photo.rows * 0.04);
    // Multiplying before the cap gives the glow a flat bright core with a soft rim.
    glow = cv::min(glow * 2.5, 0.95);
    Blend(photo, glow, cv::Scalar(235, 245, 255));
  }
  // Signed 16-bit values hold the negative half of the noise; converting back clips the sum to
  // 0..255.
  cv::Mat noise(photo.size(), CV_16SC3);
  cv::RNG rng(static_cast<std::uint64_t>(random.Int(0, 1 << 30)));
  rng.fill(noise, cv::RNG::NORMAL, cv::Scalar::all(0), cv::Scalar::all(random.Uniform(4, 9)));
  cv::Mat shifted;
  photo.convertTo(shifted, CV_16SC3);
  shifted += noise;
  shifted.convertTo(photo, CV_8UC3);
  // Phones brighten a dark scene up to what they can still send.
  const double mean = cv::mean(photo)[0] / 3 + cv::mean(photo)[1] / 3 + cv::mean(photo)[2] / 3;
  // A mean of 17 is doubled, noise included. The mean is taken after glows and noise, as both
  // change it.
  if (mean < 34) photo.convertTo(photo, CV_8UC3, 34 / std::max(1.0, mean));
}

// Results above 255 are clipped, so gains over 1 flatten the highlights.
void ScaleByMap(cv::Mat& image, const cv::Mat& gain, const cv::Scalar& cast) {
  cv::Mat wide, gain3;
  image.convertTo(wide, CV_32FC3);
  cv::merge(std::vector<cv::Mat>{gain * cast[0], gain * cast[1], gain * cast[2]}, gain3);
  wide = wide.mul(gain3);
  wide.convertTo(image, CV_8UC3);
}

void AddGloss(cv::Mat& photo, RandomSource& random) {
  cv::Mat alpha = cv::Mat::zeros(photo.size(), CV_32F);
  const int streaks = random.Int(1, 3);
  for (int i = 0; i < streaks; ++i) {
    // Each streak runs from the top edge to the bottom one, leaning by up to half the photo's
    // width. Crossing streaks overwrite rather than add up, so at least 40 % of the paint shows
    // through.
    const cv::Point a(random.Int(0, photo.cols), 0);
    const cv::Point b(a.x + random.Int(-photo.cols / 2, photo.cols / 2), photo.rows);
    cv::line(alpha, a, b, cv::Scalar(random.Uniform(0.3, 0.6)), random.Int(photo.cols / 40, photo.cols / 10));
  }
  cv::GaussianBlur(alpha, alpha, cv::Size(0, 0), photo.cols * 0.02);
  Blend(photo, alpha, cv::Scalar(245, 245, 245));
}

}  // namespace plategen
