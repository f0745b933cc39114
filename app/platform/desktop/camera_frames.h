// Conversions of camera frames to 8-bit RGBA (4 bytes a pixel, r g b a, row
// after row): the YUYV and Motion-JPEG formats of V4L2 devices, and the
// quarter turns that make a desktop capture deliver its frames as a phone's
// sensor does.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/image_codec.h"

namespace zw {

// YUYV 4:2:2 (Y0 U Y1 V for each two pixels, ITU-R BT.601 limited range),
// `stride` bytes a row, into `rgba` (alpha 255). Returns false, leaving
// `rgba` empty, when the size is not positive and even in width, or `size`
// is less than the rows need.
bool YuyvToRgba(const std::uint8_t* yuyv, std::size_t size, int width, int height, int stride,
                std::vector<std::uint8_t>& rgba);

// A Motion-JPEG frame into RGBA. Cameras often leave out the Huffman tables;
// the decoder uses the standard ones then. On failure returns false with the
// reason in `error`.
bool MjpegToRgba(ImageCodec& codec, const std::uint8_t* data, std::size_t size, RgbaImage& image,
                 std::string& error);

// `image` turned `degrees` clockwise (0, 90, 180 or 270; other values count
// as the quarter turn below them, modulo 360).
RgbaImage TurnClockwise(const RgbaImage& image, int degrees);
// The same into `out`, whose storage is reused; `out` must not be `image`.
void TurnClockwiseInto(const RgbaImage& image, int degrees, RgbaImage& out);

}  // namespace zw
