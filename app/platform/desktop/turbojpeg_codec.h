// JPEG encoding and decoding with libturbojpeg; pictures given a band of
// rows at a time go through the same library's streaming interface.
#pragma once

#include "platform/desktop/jpeg_row_encoder.h"
#include "platform/image_codec.h"

namespace zw {

class TurboJpegCodec : public ImageCodec {
 public:
  TurboJpegCodec();
  ~TurboJpegCodec() override;
  TurboJpegCodec(const TurboJpegCodec&) = delete;
  TurboJpegCodec& operator=(const TurboJpegCodec&) = delete;

  [[nodiscard]] bool EncodeJpeg(const std::uint8_t* rgba, int width, int height, int quality,
                                std::vector<std::uint8_t>& jpeg, std::string& error) override;
  [[nodiscard]] bool EncodeJpegRows(int width, int height, int quality, RgbaRowSource& rows,
                                    std::vector<std::uint8_t>& jpeg, std::string& error) override;
  [[nodiscard]] bool DecodeJpeg(const std::uint8_t* data, std::size_t size, RgbaImage& image,
                                std::string& error) override;

 private:
  // A kept output buffer of at least the library's worst-case size for the
  // image; false, with the reason in `error`, when there is none.
  bool EnsureOutputBuffer(int width, int height, std::string& error);

  void* compressor_ = nullptr;
  void* decompressor_ = nullptr;
  // The encoder's output buffer, kept from one photo to the next (the
  // library grows it when an image needs more).
  unsigned char* encoded_ = nullptr;
  unsigned long encoded_capacity_ = 0;
  JpegRowEncoder row_encoder_;
};

}  // namespace zw
