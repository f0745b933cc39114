// The photo check before decoding: the input is an uploaded photo, whose
// JPEG header is read without decoding a pixel.
#include <cstddef>
#include <cstdint>
#include <string>

#include "photos/jpeg_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto size_read = zserver::CheckJpegHeader(std::string(reinterpret_cast<const char*>(data), size));
  if (size_read) {
    const zserver::JpegSize s = size_read.value();
    if (s.width <= 0 || s.height <= 0 || s.width > zserver::kMaxPhotoSide || s.height > zserver::kMaxPhotoSide)
      __builtin_trap();  // a size the check should have refused
  }
  return 0;
}
