/*
 * Turns two RGBA rows into Y samples and one shared row of Cb and Cr, in integer arithmetic
 * throughout. ConvertRowPair picks between two builds of the same ConvertBody, one compiled for
 * AVX2, so both give equal samples.
 */
#include "foundation/yuv420_rows.h"

namespace zw::yuv420 {

namespace {

// Weights of 0.29900, 0.58700, 0.11400 (Y), 0.16874, 0.33126, 0.5 (Cb) and
// 0.5, 0.41869, 0.08131 (Cr) in 16-bit fixed point, rounded to nearest; Y
// rounds half up, Cb and Cr by a hair less, so that they never exceed 255.
constexpr int kHalf = 1 << 15;
// Pure blue shows the limit: 32768 * 255 plus this offset is 16777215, which shifts down to 255.
// One more would give 256, which wraps to 0 in a byte.
constexpr int kChromaOffset = (128 << 16) + kHalf - 1;

// The three weights add up to 65536, so white gives exactly 255 and no clamp is needed.
inline int Luma(const std::uint8_t* p) { return (19595 * p[0] + 38470 * p[1] + 7471 * p[2] + kHalf) >> 16; }
inline int BlueDifference(const std::uint8_t* p) {
  return (-11059 * p[0] - 21709 * p[1] + 32768 * p[2] + kChromaOffset) >> 16;
}
inline int RedDifference(const std::uint8_t* p) {
  return (32768 * p[0] - 27439 * p[1] - 5329 * p[2] + kChromaOffset) >> 16;
}

inline __attribute__((always_inline)) void LumaRow(const std::uint8_t* row, int width, std::uint8_t* y) {
  for (int x = 0; x < width; ++x) y[x] = static_cast<std::uint8_t>(Luma(row + 4 * x));
  if (width & 1) y[width] = y[width - 1];
}

// Forced inline so that ConvertAvx2 gets its own copy built with AVX2 instructions. `second` is
// read for the chroma even when `second_y` is null.
inline __attribute__((always_inline)) void ConvertBody(const std::uint8_t* first, const std::uint8_t* second,
                                                       int width, std::uint8_t* first_y, std::uint8_t* second_y,
                                                       std::uint8_t* cb, std::uint8_t* cr) {
  LumaRow(first, width, first_y);
  if (second_y) LumaRow(second, width, second_y);
  const int pairs = width / 2;
  for (int c = 0; c < pairs; ++c) {
    const std::uint8_t* a = first + 8 * c;
    const std::uint8_t* b = second + 8 * c;
    const int bias = 1 + (c & 1);
    cb[c] = static_cast<std::uint8_t>(
        (BlueDifference(a) + BlueDifference(a + 4) + BlueDifference(b) + BlueDifference(b + 4) + bias) >> 2);
    cr[c] = static_cast<std::uint8_t>(
        (RedDifference(a) + RedDifference(a + 4) + RedDifference(b) + RedDifference(b + 4) + bias) >> 2);
  }
  // The last column counts twice in place of its missing neighbour. With width 3, pairs is 1, so
  // this block fills sample 1 with bias 2, keeping the alternation.
  if (width & 1) {
    const std::uint8_t* a = first + 4 * (width - 1);
    const std::uint8_t* b = second + 4 * (width - 1);
    const int bias = 1 + (pairs & 1);
    cb[pairs] = static_cast<std::uint8_t>((2 * BlueDifference(a) + 2 * BlueDifference(b) + bias) >> 2);
    cr[pairs] = static_cast<std::uint8_t>((2 * RedDifference(a) + 2 * RedDifference(b) + bias) >> 2);
  }
}

#if defined(__GNUC__) && defined(__x86_64__)
__attribute__((target("avx2"))) void ConvertAvx2(const std::uint8_t* first, const std::uint8_t* second, int width,
                                                  std::uint8_t* first_y, std::uint8_t* second_y, std::uint8_t* cb,
                                                  std::uint8_t* cr) {
  ConvertBody(first, second, width, first_y, second_y, cb, cr);
}

// The processor is asked once; later calls reuse the stored answer.
bool HasAvx2() {
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
}
#endif

}  // namespace

void ConvertRowPair(const std::uint8_t* first, const std::uint8_t* second, int width, std::uint8_t* first_y,
                    std::uint8_t* second_y, std::uint8_t* cb, std::uint8_t* cr) {
  if (width <= 0) return;
#if defined(__GNUC__) && defined(__x86_64__)
  if (HasAvx2()) return ConvertAvx2(first, second, width, first_y, second_y, cb, cr);
#endif
  ConvertBody(first, second, width, first_y, second_y, cb, cr);
}

}  // namespace zw::yuv420
