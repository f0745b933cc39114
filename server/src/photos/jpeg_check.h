// Reads a JPEG's header (libturbojpeg) without decoding any pixel, so that an
// oversized or broken photo is refused before it costs memory.
#pragma once

#include <string>

#include "util/result.h"

namespace zserver {

inline constexpr int kMaxPhotoSide = 4096;

struct JpegSize {
  int width = 0;
  int height = 0;
};

// On failure: not a JPEG, or a side of 0 or above kMaxPhotoSide.
Result<JpegSize> CheckJpegHeader(const std::string& bytes);

}  // namespace zserver
