// The inner loops over RGBA camera pixels that run on every frame or photo:
// the sum of red, green and blue, and the quarter turn of a frame's left part.
// Both use SSE2 where the processor has it (every x86-64 does) and a plain
// loop elsewhere, and the turn uses AVX2 where the processor it runs on has
// it; every way gives exactly the same result.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zw::rgba {

// The sum of r + g + b over `pixels` RGBA pixels (alpha left out).
std::uint64_t SumRgb(const std::uint8_t* rgba, std::size_t pixels);

// Reads the first `kept` columns of a `width` x `height` RGBA frame and
// writes them turned a quarter turn anticlockwise into `out`, which is
// `out_width` pixels wide (out_width <= height) and `kept` rows high: source
// pixel (k, i) of row i < out_width lands in row kept - 1 - k, column i.
// Source rows from out_width on are only counted. Returns the sum of
// r + g + b over every pixel read (all `height` rows of the kept columns).
std::uint64_t TurnLeftColumns(const std::uint8_t* frame, int width, int height, int kept, std::uint8_t* out,
                              int out_width);

}  // namespace zw::rgba
