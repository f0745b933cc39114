// RGBA rows into the samples of a 4:2:0 JPEG, computed exactly as the JPEG
// encoder computes them from RGB (the same fixed-point weights and rounding),
// so that encoding the samples gives the JPEG of the RGBA picture.
#pragma once

#include <cstdint>

namespace zw::yuv420 {

// Converts two rows of `width` (> 0) RGBA pixels, `second` below `first`
// (`second` may be `first`: a picture's odd last row is repeated). Writes the
// Y of each row (`second_y` may be null) and one row of Cb and Cr, each sample
// the mean of a 2 x 2 block of full-size values with 1 and 2 added in turn
// before the division by 4, as the encoder rounds. An odd width repeats the
// last pixel: each Y row gets width + 1 samples, Cb and Cr (width + 1) / 2.
void ConvertRowPair(const std::uint8_t* first, const std::uint8_t* second, int width, std::uint8_t* first_y,
                    std::uint8_t* second_y, std::uint8_t* cb, std::uint8_t* cr);

}  // namespace zw::yuv420
