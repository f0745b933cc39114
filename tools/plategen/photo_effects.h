// What a wash-station camera adds to a plate photo: glare, dirt, motion
// blur and night light. Each works on the whole photo or on the plate's
// outline, in place, deterministically from `random`.
#pragma once

#include <vector>

#include <opencv2/core.hpp>

#include "random_source.h"

namespace plategen {

// A bright, soft patch that washes out part of the plate's yellow (a lamp or
// the sun on the plate's gloss). The digits under it stay darker than the
// ground around them, as a person still reads them.
void AddGlare(cv::Mat& photo, const std::vector<cv::Point2f>& plateOutline, RandomSource& random);

// Brown road grime over the plate: a tint, splashes and specks.
void AddDirt(cv::Mat& photo, const std::vector<cv::Point2f>& plateOutline, RandomSource& random);

// Streaks of a moving camera or car: a line kernel `length` pixels long,
// mostly along the road.
void AddMotionBlur(cv::Mat& photo, double length, RandomSource& random);

// Night: the scene dark and noisy under a coloured street light, the plate
// a little brighter in the station's lamps, headlight glows. The photo stays
// bright enough for the application to send it (mean above 30).
void MakeNight(cv::Mat& photo, const std::vector<cv::Point2f>& plateOutline, RandomSource& random);

// Colour too weak to find the plate by, each way about as often: white
// light washing the whole photo out towards grey (now and then to no colour
// at all), a glare over the whole plate in a dull photo, or the plate in
// dark, dull shade. The digits stay darker than the plate's ground, as a
// person still reads them. Without a plate (an empty outline) the glare and
// the shade fall anywhere.
void WeakenColour(cv::Mat& photo, const std::vector<cv::Point2f>& plateOutline, RandomSource& random);

// image = image * gain * cast per channel; `gain` is a CV_32F map of the
// image's size. Matrix operations, so that it stays quick in sanitizer builds.
void ScaleByMap(cv::Mat& image, const cv::Mat& gain, const cv::Scalar& cast);

// Soft white streaks of reflected sky on glossy car paint.
void AddGloss(cv::Mat& photo, RandomSource& random);

}  // namespace plategen
