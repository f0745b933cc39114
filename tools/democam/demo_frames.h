// Camera frames for the demo: upright portrait pictures of the back of a car
// with one plate of the demo database on its bumper, as a phone held upright
// sees it. The plate sits where the application's photo keeps it (the lower
// 70 % of the picture, left of the 75 % trim line) and the preview, which
// shows the middle of the picture, shows it.
#pragma once

#include <cstdint>
#include <string>

#include <opencv2/core.hpp>

namespace democam {

// REQUIRES: `digits` holds 5 to 8 digits; `size` is at least 240 x 320.
// Deterministic: the same arguments give the same picture (BGR).
[[nodiscard]] cv::Mat DrawDemoFrame(const std::string& digits, cv::Size size, std::uint64_t seed);

// What the application sends the server for an upright picture: its lower
// 70 % (the left 70 % of the sensor's frame, turned back), as a JPEG of
// quality 70, decoded again; and the mean brightness (0..255) that its
// photo check measures.
[[nodiscard]] cv::Mat AsUploaded(const cv::Mat& upright, double& brightness);

}  // namespace democam
