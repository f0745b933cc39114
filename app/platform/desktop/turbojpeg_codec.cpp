/*
 * Converts between RGBA pixels and JPEG through TurboJPEG. One compressor, one decompressor and
 * one output buffer are kept between calls, so a codec must not run two encodes, or two decodes,
 * at the same time. EncodeJpeg sizes the shared buffer first and then copies the result out, while
 * EncodeJpegRows hands its work to row_encoder_.
 */
#include "platform/desktop/turbojpeg_codec.h"

#include <turbojpeg.h>

#include <algorithm>
#include <limits>

namespace zw {

// Either handle may be null after a failed start; the encode and decode calls that need it check
// and report that.
TurboJpegCodec::TurboJpegCodec() : compressor_(tjInitCompress()), decompressor_(tjInitDecompress()) {}

TurboJpegCodec::~TurboJpegCodec() {
  if (compressor_) tjDestroy(compressor_);
  if (decompressor_) tjDestroy(decompressor_);
  if (encoded_) tjFree(encoded_);
}

bool TurboJpegCodec::EncodeJpeg(const std::uint8_t* rgba, int width, int height, int quality,
                                std::vector<std::uint8_t>& jpeg, std::string& error) {
  jpeg.clear();
  if (!compressor_) {
    error = "the JPEG encoder could not be set up";
    return false;
  }
  if (!rgba || width <= 0 || height <= 0) {
    error = "an empty image has no JPEG";
    return false;
  }
  // The row pitch passed below is width * 4 and must fit an int.
  if (width > std::numeric_limits<int>::max() / 4) {
    error = "the image is too wide";
    return false;
  }
  if (!EnsureOutputBuffer(width, height, error)) return false;
  // Goes in as the buffer's capacity and comes back as the JPEG's actual length.
  unsigned long size = encoded_capacity_;
  // With TJFLAG_NOREALLOC the library must not replace encoded_, so encoded_capacity_ stays true.
  // Quality is clamped: 0 becomes 1, 150 becomes 100.
  const int rc = tjCompress2(compressor_, rgba, width, width * 4, height, TJPF_RGBA, &encoded_, &size, TJSAMP_420,
                             std::clamp(quality, 1, 100), TJFLAG_ACCURATEDCT | TJFLAG_NOREALLOC);
  if (rc != 0) {
    error = std::string("JPEG encoding failed: ") + tjGetErrorStr2(compressor_);
    return false;
  }
  jpeg.assign(encoded_, encoded_ + size);
  return true;
}

bool TurboJpegCodec::EncodeJpegRows(int width, int height, int quality, RgbaRowSource& rows,
                                    std::vector<std::uint8_t>& jpeg, std::string& error) {
  return row_encoder_.Encode(width, height, quality, rows, jpeg, error);
}

bool TurboJpegCodec::EnsureOutputBuffer(int width, int height, std::string& error) {
  // A buffer of the library's worst-case size for the image, kept and only
  // replaced by a larger one, so the library never has to grow it.
  const unsigned long needed = tjBufSize(width, height, TJSAMP_420);
  // tjBufSize reports failure as -1 cast to unsigned long, and tjAlloc takes an int, hence both
  // limits.
  if (needed == static_cast<unsigned long>(-1) || needed > static_cast<unsigned long>(std::numeric_limits<int>::max())) {
    error = "the image is too large for a JPEG";
    return false;
  }
  if (needed > encoded_capacity_) {
    if (encoded_) tjFree(encoded_);
    encoded_ = tjAlloc(static_cast<int>(needed));
    // A failed allocation resets the capacity to 0, so the next call allocates again instead of
    // using a null buffer.
    encoded_capacity_ = encoded_ ? needed : 0;
    if (!encoded_) {
      error = "no memory for the JPEG";
      return false;
    }
  }
  return true;
}

bool TurboJpegCodec::DecodeJpeg(const std::uint8_t* data, std::size_t size, RgbaImage& image, std::string& error) {
  // The image's storage is kept for the picture: a camera decodes one of the
  // same size after another, and a fresh buffer each time costs its page
  // faults and its zeroing again.
  std::vector<std::uint8_t> pixels = std::move(image.pixels);
  // Emptied up front, so every failure below leaves an empty image.
  image = {};
  if (!decompressor_) {
    error = "the JPEG decoder could not be set up";
    return false;
  }
  // The library takes the length as unsigned long, which is narrower than size_t on some
  // platforms.
  if (!data || size == 0 || size > std::numeric_limits<unsigned long>::max()) {
    error = "no JPEG data";
    return false;
  }
  int width = 0, height = 0, subsampling = 0, colorspace = 0;
  if (tjDecompressHeader3(decompressor_, data, static_cast<unsigned long>(size), &width, &height, &subsampling,
                          &colorspace) != 0) {
    error = std::string("not a readable JPEG: ") + tjGetErrorStr2(decompressor_);
    return false;
  }
  // A header may claim any size; refuse what no camera or photo delivers.
  constexpr long long kMaxPixels = 64LL * 1024 * 1024;
  // The product is computed in 64 bits so it cannot overflow. 8192x8192 is exactly the limit and
  // passes; 8193x8192 is refused. The limit also keeps width * 4 within an int.
  if (width <= 0 || height <= 0 || static_cast<long long>(width) * height > kMaxPixels) {
    error = "the JPEG's size " + std::to_string(width) + "x" + std::to_string(height) + " is out of range";
    return false;
  }
  pixels.resize(static_cast<std::size_t>(width) * height * 4);
  // A nonzero result can be a mere warning, for example about damaged data; the picture is then
  // kept, and a fatal error alone rejects it.
  if (tjDecompress2(decompressor_, data, static_cast<unsigned long>(size), pixels.data(), width, width * 4, height,
                    TJPF_RGBA, TJFLAG_ACCURATEDCT) != 0 &&
      tjGetErrorCode(decompressor_) == TJERR_FATAL) {
    error = std::string("the JPEG cannot be decoded: ") + tjGetErrorStr2(decompressor_);
    return false;
  }
  image.width = width;
  image.height = height;
  image.pixels = std::move(pixels);
  return true;
}

}  // namespace zw
