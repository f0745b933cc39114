// What the camera's users share: the device choice, a capture at the screen's
// size, the brightness of a frame and the upright picture of a frame.
#pragma once

#include <memory>
#include <vector>

#include "foundation/texture.h"
#include "platform/camera.h"

namespace zw {

class Scene;

// The last device that does not face the front, else the first one. Returns
// false, leaving `chosen` as it was, for an empty list.
bool ChooseCameraDevice(const std::vector<CameraDevice>& devices, CameraDevice& chosen);

// A capture of `device` requested at the screen's width and height, or
// nullptr when the platform has no camera or cannot make one.
std::unique_ptr<CameraCapture> CreateScreenCapture(Scene& scene, const CameraDevice& device);

// The mean of the red, green and blue values (0..255) over every pixel,
// alpha ignored. REQUIRES: a frame with pixels.
double FrameBrightness(const CameraFrame& frame);

// Writes `frame` turned back `rotation_degrees` anticlockwise (so that it is
// upright), trimmed about its centre to the shape `aspect` (width / height;
// 0 or less keeps the whole frame), into `picture`, and applies it. Returns
// false, changing nothing, for a frame without pixels.
bool CopyUprightPicture(const CameraFrame& frame, int rotation_degrees, float aspect, Texture& picture);

}  // namespace zw
