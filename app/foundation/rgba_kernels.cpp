#include "foundation/rgba_kernels.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#include <xmmintrin.h>
#endif
#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
#define ZW_RGBA_AVX2 1
#endif

namespace zw::rgba {

namespace {

std::uint64_t SumRgbPlain(const std::uint8_t* p, std::size_t pixels) {
  std::uint64_t sum = 0;
  for (std::size_t i = 0; i < pixels; ++i, p += 4) sum += std::uint32_t(p[0]) + p[1] + p[2];
  return sum;
}

#if defined(__SSE2__)
// Bytes r, g, b of four pixels kept, alpha cleared.
inline __m128i RgbOnly(__m128i v) { return _mm_and_si128(v, _mm_set1_epi32(0x00FFFFFF)); }
// Adds the 16 bytes of `v` (alpha already cleared) to the two 64-bit lanes.
inline __m128i AddBytes(__m128i total, __m128i v) { return _mm_add_epi64(total, _mm_sad_epu8(v, _mm_setzero_si128())); }
inline std::uint64_t Lanes(__m128i total) {
  std::uint64_t lanes[2];
  _mm_storeu_si128(reinterpret_cast<__m128i*>(lanes), total);
  return lanes[0] + lanes[1];
}
#endif

}  // namespace

std::uint64_t SumRgb(const std::uint8_t* rgba, std::size_t pixels) {
#if defined(__SSE2__)
  // Four independent sums of 16 pixels a step keep the loads in flight.
  __m128i t0 = _mm_setzero_si128(), t1 = t0, t2 = t0, t3 = t0;
  std::size_t i = 0;
  const std::uint8_t* p = rgba;
  for (; i + 16 <= pixels; i += 16, p += 64) {
    t0 = AddBytes(t0, RgbOnly(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p))));
    t1 = AddBytes(t1, RgbOnly(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16))));
    t2 = AddBytes(t2, RgbOnly(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 32))));
    t3 = AddBytes(t3, RgbOnly(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 48))));
  }
  return Lanes(_mm_add_epi64(_mm_add_epi64(t0, t1), _mm_add_epi64(t2, t3))) + SumRgbPlain(p, pixels - i);
#else
  return SumRgbPlain(rgba, pixels);
#endif
}

namespace {

#if defined(__SSE2__)
// Sixteen rows read side by side are more streams than the processor fetches
// ahead by itself: each row's line 512 bytes on is asked for once per line (a
// frame fresh from the camera is not in the cache), at every 16th column.
inline void PrefetchStripAhead(const std::uint8_t* frame, std::size_t in_stride, int first_row, int column,
                               int kept) {
  constexpr int kStripRows = 16;
  constexpr int kAheadPixels = 128;  // 512 bytes
  if ((column & 15) != 0 || column + kAheadPixels >= kept) return;
  for (int r = 0; r < kStripRows; ++r) {
    _mm_prefetch(reinterpret_cast<const char*>(frame + static_cast<std::size_t>(first_row + r) * in_stride +
                                               static_cast<std::size_t>(column + kAheadPixels) * 4),
                 _MM_HINT_T0);
  }
}

// Turns the 4 x 4 pixel block at `s` into `o` (16 consecutive bytes into each
// of 4 output rows) and adds r + g + b of its pixels to `sum`.
inline void TurnBlock4(const std::uint8_t* s, std::size_t in_stride, std::uint8_t* o, std::size_t out_stride,
                       __m128i& sum) {
  const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
  const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + in_stride));
  const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 2 * in_stride));
  const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 3 * in_stride));
  sum = AddBytes(sum, RgbOnly(a));
  sum = AddBytes(sum, RgbOnly(b));
  sum = AddBytes(sum, RgbOnly(c));
  sum = AddBytes(sum, RgbOnly(d));
  // Columns 0 .. 3 of rows a, b, c, d.
  const __m128i ab_lo = _mm_unpacklo_epi32(a, b), ab_hi = _mm_unpackhi_epi32(a, b);
  const __m128i cd_lo = _mm_unpacklo_epi32(c, d), cd_hi = _mm_unpackhi_epi32(c, d);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(o), _mm_unpacklo_epi64(ab_lo, cd_lo));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(o - out_stride), _mm_unpackhi_epi64(ab_lo, cd_lo));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(o - 2 * out_stride), _mm_unpacklo_epi64(ab_hi, cd_hi));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(o - 3 * out_stride), _mm_unpackhi_epi64(ab_hi, cd_hi));
}
#endif

std::uint64_t TurnLeftColumnsBaseline(const std::uint8_t* frame, int width, int height, int kept, std::uint8_t* out,
                                  int out_width) {
  const std::size_t in_stride = static_cast<std::size_t>(width) * 4;
  const std::size_t out_stride = static_cast<std::size_t>(out_width) * 4;
  std::uint64_t total = 0;
  // A pixel of source row i, column k.
  auto move_pixel = [&](int i, int k) {
    const std::uint8_t* s = frame + i * in_stride + static_cast<std::size_t>(k) * 4;
    std::memcpy(out + static_cast<std::size_t>(kept - 1 - k) * out_stride + static_cast<std::size_t>(i) * 4, s, 4);
    return std::uint32_t(s[0]) + s[1] + s[2];
  };
  int i = 0;
#if defined(__SSE2__)
  // Strips of 16 source rows: each step reads 4 x 4 pixels, turns the block
  // in registers and writes 16 consecutive bytes into each of 4 output rows,
  // so every output row receives one whole cache line per strip.
  constexpr int kStrip = 16;
  __m128i sum = _mm_setzero_si128();
  for (; i + kStrip <= out_width; i += kStrip) {
    int k = 0;
    for (; k + 4 <= kept; k += 4) {
      PrefetchStripAhead(frame, in_stride, i, k, kept);
      for (int r = 0; r < kStrip; r += 4) {
        TurnBlock4(frame + static_cast<std::size_t>(i + r) * in_stride + static_cast<std::size_t>(k) * 4, in_stride,
                   out + static_cast<std::size_t>(kept - 1 - k) * out_stride + static_cast<std::size_t>(i + r) * 4,
                   out_stride, sum);
      }
    }
    for (int r = 0; r < kStrip; ++r) {
      for (int kk = k; kk < kept; ++kk) total += move_pixel(i + r, kk);
    }
  }
  total += Lanes(sum);
#endif
  for (; i < out_width && i < height; ++i) {
    for (int k = 0; k < kept; ++k) total += move_pixel(i, k);
  }
  for (; i < height; ++i) total += SumRgb(frame + i * in_stride, static_cast<std::size_t>(kept));
  return total;
}

#if defined(ZW_RGBA_AVX2)
// Source pixel (k, i), and where it lands in the turned image.
inline const std::uint8_t* Source(const std::uint8_t* frame, std::size_t in_stride, int i, int k) {
  return frame + static_cast<std::size_t>(i) * in_stride + static_cast<std::size_t>(k) * 4;
}
inline std::uint8_t* Target(std::uint8_t* out, std::size_t out_stride, int kept, int i, int k) {
  return out + static_cast<std::size_t>(kept - 1 - k) * out_stride + static_cast<std::size_t>(i) * 4;
}

// Turns the 8 x 8 pixel block at `s` into `o` and returns r + g + b of its
// pixels in four 64-bit lanes. Four pixels of row j sit in the low half of a
// register and those of row j + 4 in the high half: a 4 x 4 turn inside each
// half then leaves column c of the eight rows in one register, without
// moving data across the halves.
__attribute__((target("avx2"))) inline __m256i TurnBlock8(const std::uint8_t* s, std::size_t in_stride,
                                                          std::uint8_t* o, std::size_t out_stride) {
  const __m256i rgb = _mm256_set1_epi32(0x00FFFFFF);
  const __m256i zero = _mm256_setzero_si256();
  __m256i sum = zero;
  // Rows are addressed from `s` and the stride alone, so that the compiler
  // does not keep (and spill) a pointer to each of the sixteen rows.
  asm("" : "+r"(s));
  for (int half = 0; half < 2; ++half) {
    __m256i q[4];
    for (int j = 0; j < 4; ++j) {
      const std::uint8_t* top = s + j * in_stride + half * 16;
      q[j] = _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(top))),
                                     _mm_loadu_si128(reinterpret_cast<const __m128i*>(top + 4 * in_stride)), 1);
    }
    const __m256i s01 = _mm256_add_epi64(_mm256_sad_epu8(_mm256_and_si256(q[0], rgb), zero),
                                         _mm256_sad_epu8(_mm256_and_si256(q[1], rgb), zero));
    const __m256i s23 = _mm256_add_epi64(_mm256_sad_epu8(_mm256_and_si256(q[2], rgb), zero),
                                         _mm256_sad_epu8(_mm256_and_si256(q[3], rgb), zero));
    sum = _mm256_add_epi64(sum, _mm256_add_epi64(s01, s23));
    const __m256i t0 = _mm256_unpacklo_epi32(q[0], q[1]), t1 = _mm256_unpackhi_epi32(q[0], q[1]);
    const __m256i t2 = _mm256_unpacklo_epi32(q[2], q[3]), t3 = _mm256_unpackhi_epi32(q[2], q[3]);
    std::uint8_t* oh = o - static_cast<std::size_t>(half) * 4 * out_stride;
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(oh), _mm256_unpacklo_epi64(t0, t2));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(oh - out_stride), _mm256_unpackhi_epi64(t0, t2));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(oh - 2 * out_stride), _mm256_unpacklo_epi64(t1, t3));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(oh - 3 * out_stride), _mm256_unpackhi_epi64(t1, t3));
  }
  return sum;
}

// The same turn with 8 x 8 pixel blocks in 256-bit registers: strips of 16
// source rows give every output row a whole cache line a step, then one strip
// of 8 rows and one of 4 (in 4 x 4 blocks); the last rows (fewer than 4) and
// columns are moved one pixel at a time.
__attribute__((target("avx2"))) std::uint64_t TurnLeftColumnsAvx2(const std::uint8_t* frame, int width, int height,
                                                                   int kept, std::uint8_t* out, int out_width) {
  const std::size_t in_stride = static_cast<std::size_t>(width) * 4;
  const std::size_t out_stride = static_cast<std::size_t>(out_width) * 4;
  std::uint64_t total = 0;
  auto move_pixel = [&](int i, int k) {
    const std::uint8_t* s = frame + i * in_stride + static_cast<std::size_t>(k) * 4;
    std::memcpy(out + static_cast<std::size_t>(kept - 1 - k) * out_stride + static_cast<std::size_t>(i) * 4, s, 4);
    return std::uint32_t(s[0]) + s[1] + s[2];
  };
  __m256i sum = _mm256_setzero_si256();
  const int block_columns = kept - kept % 8;
  auto remaining_columns = [&](int i, int rows) {
    for (int r = 0; r < rows; ++r) {
      for (int k = block_columns; k < kept; ++k) total += move_pixel(i + r, k);
    }
  };
  int i = 0;
  for (; i + 16 <= out_width; i += 16) {
    const std::uint8_t* s = Source(frame, in_stride, i, 0);
    std::uint8_t* o = Target(out, out_stride, kept, i, 0);
    for (int k = 0; k < block_columns; k += 8, s += 32, o -= 8 * out_stride) {
      PrefetchStripAhead(frame, in_stride, i, k, kept);
      sum = _mm256_add_epi64(sum, _mm256_add_epi64(TurnBlock8(s, in_stride, o, out_stride),
                                                   TurnBlock8(s + 8 * in_stride, in_stride, o + 32, out_stride)));
    }
    if (block_columns < kept) remaining_columns(i, 16);
  }
  if (i + 8 <= out_width) {
    const std::uint8_t* s = Source(frame, in_stride, i, 0);
    std::uint8_t* o = Target(out, out_stride, kept, i, 0);
    for (int k = 0; k < block_columns; k += 8, s += 32, o -= 8 * out_stride) {
      sum = _mm256_add_epi64(sum, TurnBlock8(s, in_stride, o, out_stride));
    }
    if (block_columns < kept) remaining_columns(i, 8);
    i += 8;
  }
  __m128i sum4 = _mm_setzero_si128();
  if (i + 4 <= out_width) {
    const int columns4 = kept - kept % 4;
    for (int k = 0; k < columns4; k += 4) {
      TurnBlock4(Source(frame, in_stride, i, k), in_stride, Target(out, out_stride, kept, i, k), out_stride, sum4);
    }
    for (int r = 0; r < 4; ++r) {
      for (int k = columns4; k < kept; ++k) total += move_pixel(i + r, k);
    }
    i += 4;
  }
  total += Lanes(sum4);
  std::uint64_t lanes[4];
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(lanes), sum);
  total += lanes[0] + lanes[1] + lanes[2] + lanes[3];
  for (; i < out_width && i < height; ++i) {
    for (int k = 0; k < kept; ++k) total += move_pixel(i, k);
  }
  for (; i < height; ++i) total += SumRgb(frame + i * in_stride, static_cast<std::size_t>(kept));
  return total;
}

bool HasAvx2() {
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
}
#endif

}  // namespace

std::uint64_t TurnLeftColumns(const std::uint8_t* frame, int width, int height, int kept, std::uint8_t* out,
                              int out_width) {
  if (kept <= 0 || height <= 0) return 0;
#if defined(ZW_RGBA_AVX2)
  if (HasAvx2()) return TurnLeftColumnsAvx2(frame, width, height, kept, out, out_width);
#endif
  return TurnLeftColumnsBaseline(frame, width, height, kept, out, out_width);
}

}  // namespace zw::rgba
