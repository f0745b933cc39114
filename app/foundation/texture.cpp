/*
 * Keeps an image in one of two buffers, bytes or floats, picked by the format, and converts
 * between colours and bytes as pixels go in or out. The buffer in use matches the current size and
 * the other stays empty. Resizing sets the width and height first, because the buffer lengths come
 * from PixelCount. Pixel counts are checked before anything changes, so a refused call leaves the
 * texture as it was. Nothing here raises the picture version; that is left to Apply.
 */
#include "foundation/texture.h"

#include <algorithm>
#include <utility>

namespace zw {

Texture::Texture(int width, int height, TextureFormat format) : format_(format) {
  Resize(width, height);
}

std::uint8_t ChannelToByte(float value) {
  const float scaled = value * 255.0f;
  if (!(scaled > 0.0f)) return 0;  // also catches NaN
  if (scaled >= 255.0f) return 255;
  // A value of 0.5 scales to 127.5 and becomes 128; the checks above keep the cast in range.
  return static_cast<std::uint8_t>(scaled + 0.5f);
}

namespace {
// Each colour as its four bytes (r, g, b, a) from `byte` on.
template <typename Pixels>
void WriteBytes(const Pixels& pixels, std::uint8_t* byte) {
  for (const Color& pixel : pixels) {
    byte[0] = ChannelToByte(pixel.r);
    byte[1] = ChannelToByte(pixel.g);
    byte[2] = ChannelToByte(pixel.b);
    byte[3] = ChannelToByte(pixel.a);
    byte += 4;
  }
}
}  // namespace

std::vector<Color> Texture::GetPixels() const {
  // The two vector types differ in allocator, so the pixels are copied rather than the vector.
  if (format_ == TextureFormat::RGBAFloat) return std::vector<Color>(float_pixels_.begin(), float_pixels_.end());
  std::vector<Color> pixels(PixelCount());
  const std::uint8_t* byte = bytes_.data();
  for (Color& pixel : pixels) {
    pixel = Color{ByteToChannel(byte[0]), ByteToChannel(byte[1]), ByteToChannel(byte[2]),
                  ByteToChannel(byte[3])};
    byte += 4;
  }
  return pixels;
}

bool Texture::SetPixels(const std::vector<Color>& pixels) {
  if (pixels.size() != PixelCount()) return false;
  if (format_ == TextureFormat::RGBAFloat) {
    float_pixels_.assign(pixels.begin(), pixels.end());
    return true;
  }
  WriteBytes(pixels, bytes_.data());
  return true;
}

bool Texture::SetPixels(std::vector<Color>&& pixels) {
  return SetPixels(static_cast<const std::vector<Color>&>(pixels));
}

void Texture::Resize(int width, int height) {
  width_ = std::max(width, 0);
  height_ = std::max(height, 0);
  bytes_.clear();
  float_pixels_.clear();
  if (format_ == TextureFormat::RGBAFloat) {
    // assign writes every pixel, where resize would leave new ones unwritten.
    float_pixels_.assign(PixelCount(), Color{0, 0, 0, 0});
  } else {
    bytes_.assign(PixelCount() * 4, 0);
  }
}

void Texture::ResizeForOverwrite(int width, int height) {
  width_ = std::max(width, 0);
  height_ = std::max(height, 0);
  if (format_ == TextureFormat::RGBAFloat) {
    bytes_.clear();
    // Old values may remain, but at the wrong places once the width changes: index 4 is (0, 1)
    // when 4 wide and (0, 2) when 2 wide.
    float_pixels_.resize(PixelCount());
  } else {
    float_pixels_.clear();
    bytes_.resize(PixelCount() * 4);
  }
}

bool Texture::ResizeWithPixels(int width, int height, std::vector<Color>&& pixels) {
  if (width < 0 || height < 0) return false;
  // Widened before multiplying, so that large sizes do not overflow int.
  if (pixels.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {
    return false;
  }
  ResizeForOverwrite(width, height);
  return SetPixels(pixels);
}

bool Texture::ResizeWithPixels(int width, int height, FloatPixels&& pixels) {
  if (width < 0 || height < 0) return false;
  if (pixels.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) {
    return false;
  }
  if (format_ == TextureFormat::RGBAFloat) {
    width_ = width;
    height_ = height;
    bytes_.clear();
    float_pixels_ = std::move(pixels);
    return true;
  }
  ResizeForOverwrite(width, height);
  WriteBytes(pixels, bytes_.data());
  return true;
}

Texture::FloatPixels Texture::TakeFloatPixels() {
  FloatPixels pixels;
  if (format_ == TextureFormat::RGBAFloat) {
    pixels = std::move(float_pixels_);
  } else {
    const std::vector<Color> converted = GetPixels();
    pixels.assign(converted.begin(), converted.end());
  }
  // The size must drop with the storage, or PixelCount would still count pixels that have left.
  Resize(0, 0);
  return pixels;
}

const std::uint8_t* Texture::Bytes() const {
  // bytes_ stays empty in a float texture, so this one check covers both null cases.
  return bytes_.empty() ? nullptr : bytes_.data();
}

std::uint8_t* Texture::MutableBytes() {
  return bytes_.empty() ? nullptr : bytes_.data();
}

}  // namespace zw
