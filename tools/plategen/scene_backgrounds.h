// Backgrounds for plate photos: the front or back of a car, a road, a plain
// backdrop for clutter (see DrawClutter), or busy many-coloured paint (an
// art-painted car, a wrapped van, flowers behind the car).
#pragma once

#include <opencv2/core.hpp>

#include "random_source.h"

namespace plategen {

enum class SceneKind { kCar, kRoad, kClutter, kBusy };

struct Scene {
  cv::Mat bgr;
  // Where a plate would sit naturally (its centre), in scene pixels.
  cv::Point2f plateCentre;
};

// REQUIRES: `size` is at least 64 x 64.
[[nodiscard]] Scene DrawScene(SceneKind kind, cv::Size size, RandomSource& random);

// `count` random shapes, lines and letters over `image`, a few of them
// yellow; nothing yellow comes near `keepOut` (where the plate goes).
void DrawClutter(cv::Mat& image, int count, const cv::Rect& keepOut, RandomSource& random);

}  // namespace plategen
