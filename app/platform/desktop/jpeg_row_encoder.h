// A JPEG encoder fed a band of rows at a time, with the same settings and
// the same library code as TurboJpegCodec::EncodeJpeg (4:2:0, accurate DCT),
// so that it writes the same bytes; the library's state and its output
// buffer are kept from one picture to the next.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/image_codec.h"

namespace zw {

class JpegRowEncoder {
 public:
  JpegRowEncoder();
  ~JpegRowEncoder();
  JpegRowEncoder(const JpegRowEncoder&) = delete;
  JpegRowEncoder& operator=(const JpegRowEncoder&) = delete;

  // As ImageCodec::EncodeJpegRows.
  [[nodiscard]] bool Encode(int width, int height, int quality, RgbaRowSource& rows, std::vector<std::uint8_t>& jpeg,
                            std::string& error);

 private:
  struct State;
  static bool Compress(State& s, int width, int height, int quality, RgbaRowSource& rows);
  std::unique_ptr<State> state_;
};

}  // namespace zw
