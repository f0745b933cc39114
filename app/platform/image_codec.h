// Image encoding and decoding of the platform.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zw {

// 8-bit RGBA pixels, row after row, 4 bytes per pixel.
struct RgbaImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;  // width * height * 4 bytes
};

// A picture as the Y, Cb and Cr samples of a 4:2:0 JPEG, one byte each. Y
// is LumaWidth() x LumaHeight(), the picture's size made even (the last
// column and row repeated); Cb and Cr are half that each way, each sample
// the rounded mean of a 2 x 2 block of the full-size values.
struct Yuv420Image {
  int width = 0;
  int height = 0;
  std::unique_ptr<std::uint8_t[]> samples;  // Y, then Cb, then Cr, row after row

  int LumaWidth() const { return width + (width & 1); }
  int LumaHeight() const { return height + (height & 1); }
  int ChromaWidth() const { return LumaWidth() / 2; }
  int ChromaHeight() const { return LumaHeight() / 2; }
  std::size_t LumaSize() const { return static_cast<std::size_t>(LumaWidth()) * LumaHeight(); }
  std::size_t ChromaSize() const { return static_cast<std::size_t>(ChromaWidth()) * ChromaHeight(); }
  // Storage for a width x height picture, its samples not yet written.
  void Allocate(int picture_width, int picture_height) {
    width = picture_width > 0 ? picture_width : 0;
    height = picture_height > 0 ? picture_height : 0;
    samples.reset(new std::uint8_t[LumaSize() + 2 * ChromaSize()]);
  }
  std::uint8_t* Y() const { return samples.get(); }
  std::uint8_t* Cb() const { return samples.get() + LumaSize(); }
  std::uint8_t* Cr() const { return samples.get() + LumaSize() + ChromaSize(); }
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
  // The same JPEG from the picture's Y, Cb and Cr (4:2:0), without the
  // encoder's own colour conversion. A picture whose half width is a
  // multiple of 8 gives exactly the bytes of its RGBA encoding; at other
  // widths the encoder fills the last block's colour past the picture's edge
  // by repeating the last Cb and Cr column instead of averaging repeated
  // pixels, which changes nothing inside the picture beyond the JPEG's own loss.
  [[nodiscard]] virtual bool EncodeJpegYuv420(const Yuv420Image& image, int quality, std::vector<std::uint8_t>& jpeg,
                                              std::string& error) = 0;
  // Decodes a JPEG into RGBA (alpha 255). On failure returns false, leaves
  // `image` empty and says why in `error`.
  [[nodiscard]] virtual bool DecodeJpeg(const std::uint8_t* data, std::size_t size, RgbaImage& image,
                                        std::string& error) = 0;
};

}  // namespace zw
