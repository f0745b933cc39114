// Reads the digits that segmentation found: the whole row at once, laid
// out anew as a clean line, then each doubtful digit a second time on its
// own, at another scale and threshold. A digit the reads disagree on is not
// guessed: the plate is left unread.
#pragma once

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

// The reading in the printed layout ("12-345-67"), with one confidence per
// digit. Nothing when the digits read do not match the glyphs found, or a
// doubtful digit reads differently the second time.
[[nodiscard]] std::optional<OcrReading> ReadGlyphs(DigitOcr& ocr, const cv::Mat& straight,
                                                   const Segmentation& segmentation,
                                                   EndDigitCheck endCheck = EndDigitCheck::kNoDissent);

}  // namespace platereader
