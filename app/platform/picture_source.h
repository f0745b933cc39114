// What the painter needs of a picture that an object shows (the camera
// picture): 8-bit RGBA pixels row after row, their size, and a version that
// moves each time the pixels change. The foundation's Texture is one; the
// platform knows nothing more of it.
#pragma once

#include <cstdint>

namespace zw {

class PictureSource {
 public:
  virtual int PictureWidth() const = 0;
  virtual int PictureHeight() const = 0;
  // PictureWidth() * PictureHeight() * 4 bytes (r, g, b, a); null when there
  // is nothing to show.
  virtual const std::uint8_t* PictureBytes() const = 0;
  virtual std::uint64_t PictureVersion() const = 0;

 protected:
  ~PictureSource() = default;
};

}  // namespace zw
