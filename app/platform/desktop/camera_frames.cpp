#include "platform/desktop/camera_frames.h"

#include <algorithm>
#include <cstring>

namespace zw {
namespace {

// Strong colours can land outside 0 to 255, and a bare cast would wrap them to a wrong shade.
std::uint8_t Clip(int v) { return static_cast<std::uint8_t>(std::clamp(v, 0, 255)); }

}  // namespace

bool YuyvToRgba(const std::uint8_t* yuyv, std::size_t size, int width, int height, int stride,
                std::vector<std::uint8_t>& rgba) {
  rgba.clear();
  if (!yuyv || width <= 0 || height <= 0 || width % 2 != 0 || stride < width * 2) return false;
  // The last row needs only its pixels, not the padding after them. For 640 x 480 with a stride of
  // 1344 that is 1344 * 479 + 1280 = 645,056 bytes.
  if (size < static_cast<std::size_t>(stride) * (height - 1) + static_cast<std::size_t>(width) * 2) return false;
  rgba.resize(static_cast<std::size_t>(width) * height * 4);
  std::uint8_t* out = rgba.data();
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* in = yuyv + static_cast<std::size_t>(y) * stride;
    for (int x = 0; x < width; x += 2, in += 4) {
      const int d = in[1] - 128;
      const int e = in[3] - 128;
      // The factors are scaled by 256, and the 128 rounds the later shift by 8. With neutral
      // chroma, luma 235 gives (298 * 219 + 128) >> 8 = 255 and luma 16 gives 0.
      const int red = 409 * e + 128;
      const int green = -100 * d - 208 * e + 128;
      const int blue = 516 * d + 128;
      // Both pixels of the group share the chroma terms; their luma bytes are in[0] and in[2].
      for (int k = 0; k < 2; ++k, out += 4) {
        const int c = 298 * (in[k * 2] - 16);
        out[0] = Clip((c + red) >> 8);
        out[1] = Clip((c + green) >> 8);
        out[2] = Clip((c + blue) >> 8);
        out[3] = 255;
      }
    }
  }
  return true;
}

bool MjpegToRgba(ImageCodec& codec, const std::uint8_t* data, std::size_t size, RgbaImage& image,
                 std::string& error) {
  return codec.DecodeJpeg(data, size, image, error);
}

RgbaImage TurnClockwise(const RgbaImage& image, int degrees) {
  RgbaImage out;
  TurnClockwiseInto(image, degrees, out);
  return out;
}

void TurnClockwiseInto(const RgbaImage& image, int degrees, RgbaImage& out) {
  const int turn = ((degrees % 360) + 360) % 360 / 90;
  if (turn == 0) {
    out = image;
    return;
  }
  const int w = image.width, h = image.height;
  if (w <= 0 || h <= 0 || image.pixels.size() != static_cast<std::size_t>(w) * h * 4) {
    out = {};
    return;
  }
  out.width = turn == 2 ? w : h;
  out.height = turn == 2 ? h : w;
  out.pixels.resize(image.pixels.size());
  const std::uint8_t* src = image.pixels.data();
  std::uint8_t* dst = out.pixels.data();
  const int ow = out.width, oh = out.height;
  // Output pixel (x, y) takes source pixel:
  //   90: (y, h-1-x)   180: (w-1-x, h-1-y)   270: (w-1-y, x)
  // A quarter turn reads the source down its columns: in tiles, so that the
  // rows a tile touches stay in the cache.
  constexpr int kTile = 32;
  for (int ty = 0; ty < oh; ty += kTile) {
    const int ey = std::min(oh, ty + kTile);
    for (int tx = 0; tx < ow; tx += kTile) {
      const int ex = std::min(ow, tx + kTile);
      for (int y = ty; y < ey; ++y) {
        std::uint8_t* row = dst + (static_cast<std::size_t>(y) * ow + tx) * 4;
        for (int x = tx; x < ex; ++x, row += 4) {
          int sx = 0, sy = 0;
          if (turn == 1) {
            sx = y;
            sy = h - 1 - x;
          } else if (turn == 2) {
            sx = w - 1 - x;
            sy = h - 1 - y;
          } else {
            sx = w - 1 - y;
            sy = x;
          }
          std::memcpy(row, src + (static_cast<std::size_t>(sy) * w + sx) * 4, 4);
        }
      }
    }
  }
}

}  // namespace zw
