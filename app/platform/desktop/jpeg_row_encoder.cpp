#include "platform/desktop/jpeg_row_encoder.h"

#include <algorithm>
#include <csetjmp>
#include <cstddef>
#include <cstdio>
#include <limits>
#include <new>

#include <jpeglib.h>

namespace zw {

namespace {

// The rows handed to the library at a time: one row of 4:2:0 blocks.
constexpr int kBandRows = 16;

}  // namespace

// The library reports a fatal error by calling error_exit, which must not
// return: it jumps back to Encode (or the constructor), whose frames between
// hold nothing that needs destroying.
struct JpegRowEncoder::State {
  struct ErrorManager {
    jpeg_error_mgr library;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
  };

  // The output goes into `output`, which grows (doubling) when a picture needs
  // more and is kept for the next one.
  struct Destination {
    jpeg_destination_mgr library;
    std::vector<std::uint8_t>* output;
  };

  jpeg_compress_struct compressor{};
  ErrorManager errors{};
  Destination destination{};
  bool ready = false;
  std::vector<std::uint8_t> output;
  std::vector<std::uint8_t> band;

  static void ErrorExit(j_common_ptr common) {
    auto* manager = reinterpret_cast<ErrorManager*>(common->err);
    (*common->err->format_message)(common, manager->message);
    std::longjmp(manager->jump, 1);
  }
  static void Silent(j_common_ptr) {}

  static void StartOutput(j_compress_ptr compressor) {
    auto* destination = reinterpret_cast<Destination*>(compressor->dest);
    std::vector<std::uint8_t>& output = *destination->output;
    destination->library.next_output_byte = output.data();
    destination->library.free_in_buffer = output.size();
  }
  static boolean GrowOutput(j_compress_ptr compressor) {
    auto* destination = reinterpret_cast<Destination*>(compressor->dest);
    std::vector<std::uint8_t>& output = *destination->output;
    const std::size_t used = output.size();
    if (!GrowTo(output, used * 2)) {
      auto* manager = reinterpret_cast<ErrorManager*>(compressor->err);
      std::snprintf(manager->message, sizeof manager->message, "no memory for the JPEG");
      std::longjmp(manager->jump, 1);
    }
    destination->library.next_output_byte = output.data() + used;
    destination->library.free_in_buffer = output.size() - used;
    return TRUE;
  }
  static void EndOutput(j_compress_ptr) {}

  static bool GrowTo(std::vector<std::uint8_t>& buffer, std::size_t size) {
    try {
      buffer.resize(size);
      return true;
    } catch (const std::bad_alloc&) {
      return false;
    } catch (const std::length_error&) {
      return false;
    }
  }
};

JpegRowEncoder::JpegRowEncoder() : state_(std::make_unique<State>()) {
  State& s = *state_;
  s.compressor.err = jpeg_std_error(&s.errors.library);
  s.errors.library.error_exit = &State::ErrorExit;
  s.errors.library.output_message = &State::Silent;
  if (setjmp(s.errors.jump)) return;  // ready stays false
  jpeg_create_compress(&s.compressor);
  s.destination.library.init_destination = &State::StartOutput;
  s.destination.library.empty_output_buffer = &State::GrowOutput;
  s.destination.library.term_destination = &State::EndOutput;
  s.destination.output = &s.output;
  s.compressor.dest = &s.destination.library;
  s.ready = true;
}

JpegRowEncoder::~JpegRowEncoder() {
  if (state_->ready) jpeg_destroy_compress(&state_->compressor);
}

// The picture through the library, band after band. False when the library
// gave up (its message is in the error manager); nothing here needs
// destroying when it jumps back.
__attribute__((noinline)) bool JpegRowEncoder::Compress(State& s, int width, int height, int quality,
                                                       RgbaRowSource& rows) {
  jpeg_compress_struct& c = s.compressor;
  if (setjmp(s.errors.jump)) return false;
  c.image_width = static_cast<JDIMENSION>(width);
  c.image_height = static_cast<JDIMENSION>(height);
  c.input_components = 4;
  c.in_color_space = JCS_EXT_RGBA;
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, std::clamp(quality, 1, 100), TRUE);
  c.dct_method = JDCT_ISLOW;
  jpeg_set_colorspace(&c, JCS_YCbCr);
  c.comp_info[0].h_samp_factor = 2;
  c.comp_info[0].v_samp_factor = 2;
  for (int i = 1; i < 3; ++i) {
    c.comp_info[i].h_samp_factor = 1;
    c.comp_info[i].v_samp_factor = 1;
  }
  jpeg_start_compress(&c, TRUE);
  const std::size_t row_bytes = static_cast<std::size_t>(width) * 4;
  JSAMPROW band_rows[kBandRows];
  for (int i = 0; i < kBandRows; ++i) band_rows[i] = s.band.data() + static_cast<std::size_t>(i) * row_bytes;
  while (c.next_scanline < c.image_height) {
    const int first = static_cast<int>(c.next_scanline);
    const int count = std::min(kBandRows, height - first);
    rows.FillRows(first, count, s.band.data());
    jpeg_write_scanlines(&c, band_rows, static_cast<JDIMENSION>(count));
  }
  jpeg_finish_compress(&c);
  return true;
}

bool JpegRowEncoder::Encode(int width, int height, int quality, RgbaRowSource& rows, std::vector<std::uint8_t>& jpeg,
                            std::string& error) {
  jpeg.clear();
  State& s = *state_;
  if (!s.ready) {
    error = "the JPEG encoder could not be set up";
    return false;
  }
  if (width <= 0 || height <= 0) {
    error = "an empty image has no JPEG";
    return false;
  }
  if (width > JPEG_MAX_DIMENSION || height > JPEG_MAX_DIMENSION) {
    error = "the image is too large for a JPEG";
    return false;
  }
  const std::size_t row_bytes = static_cast<std::size_t>(width) * 4;
  // A first output buffer of a quarter of the pixels' bytes holds all but
  // the noisiest photos at the qualities used.
  const std::size_t first_output = std::max<std::size_t>(row_bytes * static_cast<std::size_t>(height) / 4, 4096);
  if ((s.output.size() < first_output && !State::GrowTo(s.output, first_output)) ||
      (s.band.size() < row_bytes * kBandRows && !State::GrowTo(s.band, row_bytes * kBandRows))) {
    error = "no memory for the JPEG";
    return false;
  }

  if (!Compress(s, width, height, quality, rows)) {
    jpeg_abort_compress(&s.compressor);
    error = std::string("JPEG encoding failed: ") + s.errors.message;
    return false;
  }
  const std::size_t used = s.output.size() - s.compressor.dest->free_in_buffer;
  jpeg.assign(s.output.data(), s.output.data() + used);
  return true;
}

}  // namespace zw
