// An RGBA image held in memory: pixels stored row after row, pixel (x, y) of a
// W-wide texture at index y * W + x.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "foundation/color.h"
#include "foundation/uninitialized_allocator.h"
#include "platform/picture_source.h"

namespace zw {

enum class TextureFormat {
  RGBA32,     // four 8-bit channels per pixel, in the order r, g, b, a
  RGBAFloat,  // four 32-bit float channels per pixel
};

class Texture final : public PictureSource {
 public:
  // Float pixels as the texture keeps them; growing one leaves the new
  // pixels unwritten.
  using FloatPixels = std::vector<Color, UninitializedAllocator<Color>>;

  // An empty (0 x 0) 8-bit texture.
  Texture() = default;
  // A texture of the given size, every pixel transparent black. A negative
  // size counts as 0.
  Texture(int width, int height, TextureFormat format = TextureFormat::RGBA32);

  int Width() const { return width_; }
  int Height() const { return height_; }
  TextureFormat Format() const { return format_; }
  std::size_t PixelCount() const { return static_cast<std::size_t>(width_) * height_; }

  // Every pixel as floats in 0..1 (8-bit channels are divided by 255).
  std::vector<Color> GetPixels() const;
  // Replaces every pixel. An 8-bit texture stores each channel rounded to the
  // nearest of 0..255 and clamped (NaN gives 0). Returns false, and changes
  // nothing, when `pixels` does not hold exactly Width() * Height() entries.
  [[nodiscard]] bool SetPixels(const std::vector<Color>& pixels);
  // The same.
  [[nodiscard]] bool SetPixels(std::vector<Color>&& pixels);

  // Changes the size, keeping the format; every pixel becomes transparent
  // black. A negative size counts as 0.
  void Resize(int width, int height);
  // Changes the size, keeping the format, without clearing: every pixel is
  // undefined until written, for a caller that writes all of them at once
  // (Bytes() or the float pixels) before anyone reads them.
  void ResizeForOverwrite(int width, int height);
  // Resize and SetPixels in one step, without clearing the pixels first.
  // Returns false, and changes nothing, when `pixels` does not hold
  // width * height entries (or a size is negative).
  [[nodiscard]] bool ResizeWithPixels(int width, int height, std::vector<Color>&& pixels);
  // The same; a float texture takes over the storage instead of copying it.
  [[nodiscard]] bool ResizeWithPixels(int width, int height, FloatPixels&& pixels);
  // Moves every pixel out, as GetPixels gives them (a float texture hands
  // over its storage), and leaves the texture empty (0 x 0, same format).
  FloatPixels TakeFloatPixels();

  // Marks the pixels as changed, for whoever shows the texture: PictureVersion
  // counts the calls, and a viewer redraws when it moves.
  void Apply() { ++applied_version_; }

  // The 8-bit pixels, 4 bytes per pixel (r, g, b, a), row after row:
  // Width() * Height() * 4 bytes. Null for a texture that is not RGBA32, and
  // for an empty one. Valid until the next Resize.
  const std::uint8_t* Bytes() const;
  std::uint8_t* MutableBytes();

  // The picture an object shows (the platform's view of it).
  int PictureWidth() const override { return width_; }
  int PictureHeight() const override { return height_; }
  const std::uint8_t* PictureBytes() const override { return Bytes(); }
  std::uint64_t PictureVersion() const override { return applied_version_; }

 private:
  int width_ = 0;
  int height_ = 0;
  TextureFormat format_ = TextureFormat::RGBA32;
  std::vector<std::uint8_t, UninitializedAllocator<std::uint8_t>> bytes_;  // RGBA32 storage
  FloatPixels float_pixels_;                                              // RGBAFloat storage
  std::uint64_t applied_version_ = 0;
};

// Float channel -> 8-bit channel: round to nearest, clamp to 0..255, NaN -> 0.
std::uint8_t ChannelToByte(float value);
// 8-bit channel -> float channel in 0..1.
inline float ByteToChannel(std::uint8_t value) { return static_cast<float>(value) / 255.0f; }

}  // namespace zw
