/*
 * Picks a camera, opens a capture on it and turns its frames into upright, trimmed pictures. The
 * functions keep no state between calls: the caller holds the device, the capture and the target
 * texture. Copying works backwards, looking up for each target pixel the frame pixel it comes
 * from, so the result has no gaps.
 */
#include "wash/camera_picture.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "foundation/rgba_kernels.h"
#include "platform/platform.h"
#include "platform/scene.h"

namespace zw {

bool ChooseCameraDevice(const std::vector<CameraDevice>& devices, CameraDevice& chosen) {
  if (devices.empty()) return false;
  chosen = devices.front();
  for (const CameraDevice& d : devices) {
    if (!d.front_facing) chosen = d;
  }
  return true;
}

std::unique_ptr<CameraCapture> CreateScreenCapture(Scene& scene, const CameraDevice& device) {
  Camera* camera = scene.platform().camera;
  if (!camera) return nullptr;
  return camera->CreateCapture(static_cast<int>(scene.screen_size.x), static_cast<int>(scene.screen_size.y),
                               device.name);
}

double FrameBrightness(const CameraFrame& frame) {
  const std::size_t pixels = frame.PixelCount();
  // The sum covers three channels, hence the division by 3. A frame without pixels would divide by
  // zero, so BlackCheck tests empty() first.
  return static_cast<double>(rgba::SumRgb(frame.rgba, pixels)) / 3.0 / static_cast<double>(pixels);
}

bool CopyUprightPicture(const CameraFrame& frame, int rotation_degrees, float aspect, Texture& picture) {
  if (frame.empty()) return false;
  // Adding 360 brings negative angles into range: -90 becomes 270 and turn 3, while 450 becomes 90
  // and turn 1.
  const int turn = ((rotation_degrees % 360) + 360) % 360 / 90;
  const int fw = frame.width, fh = frame.height;
  const int uw = turn % 2 ? fh : fw;  // the upright picture's size
  const int uh = turn % 2 ? fw : fh;
  int x0 = 0, y0 = 0, cw = uw, ch = uh;
  if (aspect > 0) {
    // Only the side that is too long is cut. Upright 1080 x 1920 at aspect 0.5: 0.5625 is too
    // wide, so cw is 960 and x0 is 60.
    if (float(uw) / float(uh) > aspect) {
      cw = std::max(1, int(std::lround(uh * aspect)));
      x0 = (uw - cw) / 2;
    } else {
      ch = std::max(1, int(std::lround(uw / aspect)));
      y0 = (uh - ch) / 2;
    }
  }
  if (picture.Format() != TextureFormat::RGBA32) picture = Texture();
  if (picture.Width() != cw || picture.Height() != ch) picture.Resize(cw, ch);
  const auto* src = reinterpret_cast<const std::uint8_t*>(frame.rgba);
  std::uint8_t* dst = picture.MutableBytes();
  // Upright (ux, uy) comes from frame pixel (fx, fy):
  //   0: (ux, uy)   90: (uh-1-uy, ux)   180: (uw-1-ux, uh-1-uy)   270: (uy, uw-1-ux)
  if (turn == 0 || turn == 2) {
    for (int y = 0; y < ch; ++y) {
      const int uy = y0 + y;
      std::uint8_t* out = dst + static_cast<std::size_t>(y) * cw * 4;
      if (turn == 0) {
        std::memcpy(out, src + (static_cast<std::size_t>(uy) * fw + x0) * 4, static_cast<std::size_t>(cw) * 4);
        continue;
      }
      // A half turn starts at the opposite corner and walks the frame row backwards, so pixels are
      // copied singly.
      const std::uint8_t* in = src + (static_cast<std::size_t>(uh - 1 - uy) * fw + (uw - 1 - x0)) * 4;
      for (int x = 0; x < cw; ++x, out += 4, in -= 4) std::memcpy(out, in, 4);
    }
  } else {
    // A quarter turn reads the frame down its columns: in tiles, so that the
    // rows a tile touches stay in the cache.
    constexpr int kTile = 32;
    for (int ty = 0; ty < ch; ty += kTile) {
      for (int tx = 0; tx < cw; tx += kTile) {
        const int ey = std::min(ch, ty + kTile), ex = std::min(cw, tx + kTile);
        for (int y = ty; y < ey; ++y) {
          const int uy = y0 + y;
          std::uint8_t* out = dst + (static_cast<std::size_t>(y) * cw + tx) * 4;
          for (int x = tx; x < ex; ++x, out += 4) {
            const int ux = x0 + x;
            // With a 4 x 3 frame and turn 1, uw is 3 and uh is 4, so upright (0, 0) reads frame
            // pixel (3, 0).
            const int fx = turn == 1 ? uh - 1 - uy : uy;
            const int fy = turn == 1 ? ux : uw - 1 - ux;
            std::memcpy(out, src + (static_cast<std::size_t>(fy) * fw + fx) * 4, 4);
          }
        }
      }
    }
  }
  picture.Apply();
  return true;
}

}  // namespace zw
