// Image encoding and decoding of the platform.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zw {

// 8-bit RGBA pixels, row after row, 4 bytes per pixel.
struct RgbaImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;  // width * height * 4 bytes
};

// Hands a picture to an encoder a band of rows at a time, so that the whole
// picture is never stored.
class RgbaRowSource {
 public:
  virtual ~RgbaRowSource() = default;
  // Writes rows [first, first + count) as RGBA pixels into `band`, one row
  // after the other, each width * 4 bytes. Called for consecutive bands, from
  // row 0 on.
  virtual void FillRows(int first, int count, std::uint8_t* band) = 0;
};

class ImageCodec {
 public:
  virtual ~ImageCodec() = default;
  // A baseline JPEG of `width` x `height` RGBA pixels (alpha dropped) at
  // `quality` 1..100 (clamped). REQUIRES: `rgba` holds width * height * 4
  // bytes. On failure (an empty image, the encoder refusing) returns false
  // and leaves `jpeg` empty with the reason in `error`.
  [[nodiscard]] virtual bool EncodeJpeg(const std::uint8_t* rgba, int width, int height, int quality,
                                        std::vector<std::uint8_t>& jpeg, std::string& error) = 0;
  // The JPEG that EncodeJpeg makes of the width x height picture whose rows
  // `rows` supplies, byte for byte.
  [[nodiscard]] virtual bool EncodeJpegRows(int width, int height, int quality, RgbaRowSource& rows,
                                            std::vector<std::uint8_t>& jpeg, std::string& error) = 0;
  // Decodes a JPEG into RGBA (alpha 255). On failure returns false, leaves
  // `image` empty and says why in `error`.
  [[nodiscard]] virtual bool DecodeJpeg(const std::uint8_t* data, std::size_t size, RgbaImage& image,
                                        std::string& error) = 0;
};

}  // namespace zw
