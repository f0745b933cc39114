// Reads the digits that segmentation found: the whole row at once, laid
// out anew as a clean line, then each doubtful digit a second time on its
// own, at another scale and threshold. A digit the reads disagree on is not
// guessed: the plate is left unread.
#pragma once

#include <array>
#include <optional>

#include <opencv2/core.hpp>

#include "digit_ocr.h"
#include "glyph_segmentation.h"

namespace platereader {

// How far an end digit must be borne out by reads of it alone. None of
// them may ever dissent, and one must give the same digit when the line
// reads do not both give it clearly; for a region found only in a last pass
// (where what is left of a frame or border beside an end digit is likelier),
// one must give the same digit even when they do.
enum class EndDigitCheck { kNoDissent, kConfirmed };

// One read of a glyph: the digit it gave, or kNoDigit.
inline constexpr char kNoDigit = '\0';

// The first reads of a glyph: the two line reads, the glyph alone from the
// ink and thresholded anew from the grey plate.
using FirstReads = std::array<char, 4>;
// The rereads of a doubtful glyph at other scales and thresholds: the line
// at a third size, the glyph alone from the plate's shade thresholded darker
// and lighter than its ink was, and from the ink at a smaller scale.
using Rereads = std::array<char, 4>;

// A digit that the first reads leave in doubt, settled by the rereads: it
// needs at least four of the eight reads, one of them a line read, and at
// most one read against it. A dispute between a 1 and a 7 (a flag that glare
// or the strip's removal cuts off, or a stain adds) or between a 1 and a 4
// (a 1 beside the border gains a stroke from it) is never settled so.
[[nodiscard]] std::optional<char> SettleByRereads(const FirstReads& first, const Rereads& again);

// Whether an end digit that its reads alone (from the ink, from the grey
// plate) did not bear out is borne out by the rereads: at most one of the
// reads alone says otherwise, none of the rereads does, and at least three
// of them give the digit; never where a 1 and a 7 are in dispute, nor for a
// 4 that a read alone takes for a 1.
[[nodiscard]] bool BorneOutByRereads(char digit, const std::array<char, 2>& alone, const Rereads& again);

// The reading in the printed layout ("12-345-67"), with one confidence per
// digit. Nothing when the digits read do not match the glyphs found, or a
// doubtful digit reads differently the second time.
[[nodiscard]] std::optional<OcrReading> ReadGlyphs(DigitOcr& ocr, const cv::Mat& straight,
                                                   const Segmentation& segmentation,
                                                   EndDigitCheck endCheck = EndDigitCheck::kNoDissent);

}  // namespace platereader
