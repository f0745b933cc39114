#include "glyph_reading.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numeric>

#include <opencv2/imgproc.hpp>

#include "digit_shapes.h"

namespace platereader {

namespace {

// A 1 and a 7 differ by a flag alone; a 1 beside the border or the strip
// gains a stroke from what is left of them and reads as a 4.
bool OneAgainstSeven(char a, char b) { return (a == '1' && b == '7') || (a == '7' && b == '1'); }
bool OneAgainstStroked(char a, char b) {
  return OneAgainstSeven(a, b) || (a == '1' && b == '4') || (a == '4' && b == '1');
}

// The clean line: digits this high, evenly spaced, a wide space where
// the plate prints a dash.
constexpr int kLineDigitHeight = 40;
constexpr int kLineGap = 8;
constexpr int kLinePad = 16;
// Less certain than this, a digit is read again on its own.
constexpr double kSureDigit = 0.85;
// An end digit both line reads give at least this surely needs no third read.
constexpr double kClearDigit = 0.97;
// More doubtful digits than this, and the plate is not read.
constexpr std::size_t kMostDoubtfulDigits = 3;
// A digit read on its own must be at least this certain to settle a doubt.
constexpr double kSettlingDigit = 0.6;
// Rereads of a doubtful glyph alone: from the shade at these levels (its
// ink is the darker half), this high; from the ink at a smaller scale.
constexpr int kDarkShade = 80;
constexpr int kLightShade = 170;
constexpr int kRereadHeight = 44;
constexpr int kSmallInkHeight = 40;

cv::Mat GlyphAt(const cv::Mat& ink, const cv::Rect& box, int height) {
  const cv::Rect clipped = box & cv::Rect(0, 0, ink.cols, ink.rows);
  cv::Mat scaled;
  const double factor = double(height) / std::max(1, clipped.height);
  cv::resize(ink(clipped), scaled, cv::Size(std::max(1, static_cast<int>(std::lround(clipped.width * factor))), height), 0,
             0, cv::INTER_AREA);
  return scaled;
}

// How a clean line is laid out: the second read uses other sizes, and
// glyphs thresholded anew from the grey plate instead of the ink mask (or,
// where that fails, from the plate's shade at another level).
struct LineStyle {
  int digitHeight;
  int gap;
  bool fromGrey;
  int shadeLevel = 0;  // above 0: glyphs from the plate's shade thresholded there
};
constexpr LineStyle kFirstLine{kLineDigitHeight, kLineGap, false};
constexpr LineStyle kSecondLine{30, 14, true};
constexpr LineStyle kThirdLine{34, 16, false};
constexpr LineStyle kShadeLine{30, 14, false, 100};

cv::Mat GreyGlyph(const cv::Mat& straight, const cv::Rect& box, int height);
cv::Mat ShadeGlyph(const Segmentation& segmentation, const cv::Rect& box, int height, int level);

cv::Mat CleanLine(const cv::Mat& straight, const Segmentation& segmentation, const LineStyle& style) {
  std::vector<cv::Mat> glyphs;
  int width = 2 * kLinePad;
  for (std::size_t i = 0; i < segmentation.glyphs.size(); ++i) {
    const cv::Rect& box = segmentation.glyphs[i];
    if (style.shadeLevel > 0) {
      glyphs.push_back(ShadeGlyph(segmentation, box, style.digitHeight, style.shadeLevel));
    } else if (style.fromGrey) {
      glyphs.push_back(GreyGlyph(straight, box, style.digitHeight));
    } else {
      glyphs.push_back(255 - GlyphAt(segmentation.ink, box, style.digitHeight));
    }
    width += glyphs.back().cols + style.gap;
    if (segmentation.dashAfter[i]) width += style.digitHeight * 2 / 3;
  }
  cv::Mat line(style.digitHeight + 2 * kLinePad, width, CV_8UC1, cv::Scalar(255));
  int x = kLinePad;
  for (std::size_t i = 0; i < glyphs.size(); ++i) {
    glyphs[i].copyTo(line(cv::Rect(x, kLinePad, glyphs[i].cols, style.digitHeight)));
    x += glyphs[i].cols + style.gap;
    // A drawn dash now and then reads as one more digit beside it; a wide
    // space keeps the groups apart just as well.
    if (segmentation.dashAfter[i]) x += style.digitHeight * 2 / 3;
  }
  return line;
}

// A glyph alone, padded: from the ink mask at one scale, or thresholded
// anew from the grey plate at another.
cv::Mat LoneGlyph(const cv::Mat& image, int height) {
  const int pad = height / 3;
  cv::Mat padded;
  cv::copyMakeBorder(image, padded, pad, pad, pad, pad, cv::BORDER_CONSTANT, cv::Scalar(255));
  return padded;
}

cv::Mat FromInk(const Segmentation& segmentation, const cv::Rect& box, int height = 56) {
  return LoneGlyph(255 - GlyphAt(segmentation.ink, box, height), height);
}

// The glyph's box in the grey plate, thresholded on its own (Otsu), black
// on white, `height` pixels high.
cv::Mat GreyGlyph(const cv::Mat& straight, const cv::Rect& box, int height) {
  const cv::Rect clipped = box & cv::Rect(0, 0, straight.cols, straight.rows);
  cv::Mat gray, scaled, binary;
  cv::cvtColor(straight(clipped), gray, cv::COLOR_BGR2GRAY);
  const double factor = double(height) / std::max(1, clipped.height);
  cv::resize(gray, scaled, cv::Size(std::max(1, static_cast<int>(std::lround(clipped.width * factor))), height), 0, 0,
             cv::INTER_CUBIC);
  cv::threshold(scaled, binary, 0, 255, cv::THRESH_BINARY | cv::THRESH_OTSU);
  return binary;
}

cv::Mat FromGrey(const cv::Mat& straight, const cv::Rect& box) { return LoneGlyph(GreyGlyph(straight, box, 32), 32); }

// The glyph's box in the plate's shade, thresholded at `level` (0 to 255)
// instead of its middle, black on white, `height` pixels high.
cv::Mat ShadeGlyph(const Segmentation& segmentation, const cv::Rect& box, int height, int level) {
  const cv::Rect clipped = box & cv::Rect(0, 0, segmentation.shade.cols, segmentation.shade.rows);
  cv::Mat scaled, binary;
  const double factor = double(height) / std::max(1, clipped.height);
  cv::resize(segmentation.shade(clipped), scaled,
             cv::Size(std::max(1, static_cast<int>(std::lround(clipped.width * factor))), height), 0, 0,
             cv::INTER_CUBIC);
  cv::threshold(scaled, binary, level, 255, cv::THRESH_BINARY);
  return binary;
}

cv::Mat FromShade(const Segmentation& segmentation, const cv::Rect& box, int level) {
  return LoneGlyph(ShadeGlyph(segmentation, box, kRereadHeight, level), kRereadHeight);
}

// Whether `longer` is `digits` with one character more somewhere.
bool HasOneExtra(const std::string& longer, const std::string& digits) {
  if (longer.size() != digits.size() + 1) return false;
  for (std::size_t skip = 0; skip < longer.size(); ++skip) {
    if (longer.compare(0, skip, digits, 0, skip) == 0 && longer.compare(skip + 1, std::string::npos, digits, skip) == 0)
      return true;
  }
  return false;
}

char DigitOf(const OcrReading& r, double least) {
  return r.text.size() == 1 && r.text[0] >= '0' && r.text[0] <= '9' && r.meanConfidence >= least ? r.text[0] : '\0';
}

// Whether a read of a glyph alone surely gives another digit than `digit`.
bool Dissents(const OcrReading& alone, char digit) {
  const char read = DigitOf(alone, kSettlingDigit);
  return read != kNoDigit && read != digit;
}

// Whether the reads of glyph `index` alone (from the ink, thresholded anew
// from the grey plate) bear `digit` out: one gives it, none gives another.
bool BorneOutAlone(DigitOcr& ocr, const cv::Mat& straight, const Segmentation& segmentation, std::size_t index,
                   char digit) {
  const cv::Rect& box = segmentation.glyphs[index];
  const char ink = DigitOf(ocr.ReadGlyph(FromInk(segmentation, box)), kSettlingDigit);
  if (ink != kNoDigit && ink != digit) return false;
  const char grey = DigitOf(ocr.ReadGlyph(FromGrey(straight, box)), kSettlingDigit);
  if (grey != kNoDigit && grey != digit) return false;
  return ink == digit || grey == digit;
}

// Each digit of a line read, or nothing when the line's digits do not
// match the glyphs one to one.
struct LineDigits {
  std::string digits;
  std::vector<double> confidences;
  bool matched = false;
};

LineDigits ReadAsLine(DigitOcr& ocr, const cv::Mat& straight, const Segmentation& segmentation, const LineStyle& style) {
  const OcrReading line = ocr.ReadLine(CleanLine(straight, segmentation, style));
  LineDigits result;
  for (char c : line.text) {
    if (c >= '0' && c <= '9') result.digits += c;
  }
  result.confidences = line.digitConfidences;
  result.matched = result.digits.size() == segmentation.glyphs.size() && result.confidences.size() == result.digits.size();
  return result;
}

// The rereads of glyph `index`; `thirdLine` gives its digit in the line
// read at a third size.
Rereads ReadAgain(DigitOcr& ocr, const Segmentation& segmentation, std::size_t index,
                  const std::function<char()>& thirdLine) {
  const cv::Rect& box = segmentation.glyphs[index];
  return {thirdLine(), DigitOf(ocr.ReadGlyph(FromShade(segmentation, box, kDarkShade)), kSettlingDigit),
          DigitOf(ocr.ReadGlyph(FromShade(segmentation, box, kLightShade)), kSettlingDigit),
          DigitOf(ocr.ReadGlyph(FromInk(segmentation, box, kSmallInkHeight)), kSettlingDigit)};
}

// A doubtful digit decided by votes: the two line reads and two reads of
// the glyph alone (from the ink at one scale, thresholded anew from the grey
// plate at another). A digit needs two votes and none against it.
// When both line reads gave the digit and one glyph read alone dissents
// (a glyph alone is the weakest read), a line read at a third size and
// spacing decides: its agreement settles the digit. What these leave in
// doubt, the rereads may settle.
std::optional<char> Settle(DigitOcr& ocr, const cv::Mat& straight, const Segmentation& segmentation, std::size_t index,
                           char first, char second, const std::function<char()>& thirdLine) {
  const cv::Rect& box = segmentation.glyphs[index];
  const char ink = DigitOf(ocr.ReadGlyph(FromInk(segmentation, box)), kSettlingDigit);
  const char grey = DigitOf(ocr.ReadGlyph(FromGrey(straight, box)), kSettlingDigit);
  int votes[10] = {};
  for (const char c : {first, second, ink, grey}) {
    if (c != kNoDigit) ++votes[c - '0'];
  }
  int best = 0;
  for (int d = 1; d < 10; ++d) {
    if (votes[d] > votes[best]) best = d;
  }
  // Between a 3 and a 5 only, the outline decides for the one that at least
  // two reads gave.
  int cast = 0;
  for (const int v : votes) cast += v;
  if (votes[3] > 0 && votes[5] > 0 && votes[3] + votes[5] == cast) {
    const cv::Rect inside = box & cv::Rect(0, 0, segmentation.ink.cols, segmentation.ink.rows);
    const std::optional<char> shape = ThreeOrFive(segmentation.ink(inside));
    if (shape && votes[*shape - '0'] >= 2) return *shape;
    return std::nullopt;
  }
  // The glyph reads are not independent of each other: any dissent means doubt.
  const int dissent = cast - votes[best];
  const char settled = static_cast<char>('0' + best);
  // Two line reads, neither sure of the digit, agree now and then on a 4 or
  // 7 for a 1 (or the reverse): a read of the glyph alone must give it too.
  const bool strokeSwap = settled == '1' || settled == '4' || settled == '7';
  const bool alone = !strokeSwap || ink == settled || grey == settled;
  if (votes[best] >= 2 && dissent == 0 && alone) return settled;
  // A 1 against a 7 or 4 is the swap the line reads make together: the
  // lone dissent is not outvoted then.
  const char against = ink != settled && ink != kNoDigit ? ink : grey;
  if (votes[best] == 3 && dissent == 1 && first == settled && second == settled && thirdLine() == settled &&
      !OneAgainstStroked(against, settled))
    return settled;
  return SettleByRereads({first, second, ink, grey}, ReadAgain(ocr, segmentation, index, thirdLine));
}

}  // namespace

std::optional<OcrReading> ReadGlyphs(DigitOcr& ocr, const cv::Mat& straight, const Segmentation& segmentation,
                                     EndDigitCheck endCheck) {
  const std::size_t count = segmentation.glyphs.size();
  if (count == 0 || segmentation.dashAfter.size() != count) return std::nullopt;
  LineDigits first = ReadAsLine(ocr, straight, segmentation, kFirstLine);
  const auto sure = [&](const LineDigits& line, std::size_t i) {
    return line.matched && line.confidences[i] >= kSureDigit;
  };
  // A first read far from the glyphs found (the plate upside down, or no
  // plate at all) is not worth a second one.
  std::size_t unsure = 0;
  for (std::size_t i = 0; first.matched && i < count; ++i) unsure += !sure(first, i);
  const std::size_t lengthMiss = first.digits.size() > count ? first.digits.size() - count : count - first.digits.size();
  if (lengthMiss > 1 || unsure > kMostDoubtfulDigits) return std::nullopt;
  // Even a line read with full confidence now and then holds one wrong
  // digit; a second read at another size and threshold rarely repeats it.
  LineDigits second = ReadAsLine(ocr, straight, segmentation, kSecondLine);
  // Now and then Tesseract makes two characters of one glyph: a line read
  // with one digit more than the glyphs is replaced by one at a third size
  // and spacing, so that two reads still vote on every digit, when that
  // read is the same line but the extra digit. A line read short of a digit
  // is left to miss: its glyphs may be no plate's digits.
  LineDigits& split = first.matched ? second : first;
  bool thirdUsed = false;
  if (first.matched != second.matched && split.digits.size() == count + 1) {
    LineDigits third = ReadAsLine(ocr, straight, segmentation, kThirdLine);
    if (third.matched && HasOneExtra(split.digits, third.digits)) {
      split = std::move(third);
      thirdUsed = true;
    }
  }
  // The grey plate thresholded anew may lose or split a digit where glare
  // or night light varies across it: the plate's shade thresholded darker
  // than its ink serves as the second read instead.
  if (first.matched && !second.matched && !thirdUsed) {
    LineDigits shaded = ReadAsLine(ocr, straight, segmentation, kShadeLine);
    if (shaded.matched) second = std::move(shaded);
  }
  const bool allSure = false;

  // More doubtful digits than a plate's dirt or glare explains: not a plate,
  // or one read the wrong way up.
  std::size_t doubtful = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const bool agreed = first.matched && second.matched && first.digits[i] == second.digits[i];
    if (!agreed || !(sure(first, i) || sure(second, i))) ++doubtful;
  }
  if (doubtful > kMostDoubtfulDigits) return std::nullopt;

  std::string settled;
  std::vector<double> confidences;
  std::optional<LineDigits> third;
  for (std::size_t i = 0; i < count; ++i) {
    const char a = first.matched ? first.digits[i] : '\0';
    const char b = second.matched ? second.digits[i] : '\0';
    if (allSure || (a != '\0' && a == b && (sure(first, i) || sure(second, i)))) {
      // Both line reads may give the same wrong digit, one of them surely:
      // unless both are clear, the reads of the glyph alone must bear it out.
      const bool clear = std::min(first.confidences[i], second.confidences[i]) >= kClearDigit;
      const bool end = i == 0 || i + 1 == count;  // end digits are checked below
      if (clear || end || BorneOutAlone(ocr, straight, segmentation, i, a)) {
        settled += a;
        confidences.push_back(std::max(first.confidences[i], second.confidences[i]));
        continue;
      }
    }
    const auto thirdDigit = [&]() {
      if (thirdUsed) return '\0';  // already one of the two line reads
      if (!third) third = ReadAsLine(ocr, straight, segmentation, kThirdLine);
      return third->matched ? third->digits[i] : '\0';
    };
    const std::optional<char> decided = Settle(ocr, straight, segmentation, i, a, b, thirdDigit);
    if (!decided) return std::nullopt;
    settled += *decided;
    confidences.push_back(kSureDigit);
  }
  // Every read may take an 8 for a 6 or 9 as surely as a right read: a 6
  // or 9 whose loops belie it is not read.
  const cv::Rect inkArea(0, 0, segmentation.ink.cols, segmentation.ink.rows);
  for (std::size_t i = 0; i < count; ++i) {
    if (LoopsBelie(segmentation.ink(segmentation.glyphs[i] & inkArea), settled[i])) return std::nullopt;
  }
  // Both line reads may take a flat-topped 3 for a 5 with full confidence:
  // a 3 or 5 whose outline shows the other is not read.
  for (std::size_t i = 0; i < count; ++i) {
    if (settled[i] != '3' && settled[i] != '5') continue;
    const std::optional<char> shape = ThreeOrFive(segmentation.ink(segmentation.glyphs[i] & inkArea));
    if (shape && *shape != settled[i]) {
      return std::nullopt;
    }
  }
  // The end digits stand against the strip and the border, where what is
  // left of them after the border's removal reads most easily as another
  // digit, and both line reads may agree on it with full confidence: a read
  // of each alone must not say otherwise, and one that both line reads gave
  // less than clearly must be borne out by a read of it alone.
  // Where the reads alone fall short, the rereads may bear the digit out.
  for (const std::size_t i : {std::size_t{0}, count - 1}) {
    const bool clear = first.matched && second.matched && first.digits[i] == second.digits[i] &&
                       std::min(first.confidences[i], second.confidences[i]) >= kClearDigit;
    const std::array<char, 2> alone{DigitOf(ocr.ReadGlyph(FromInk(segmentation, segmentation.glyphs[i])), kSettlingDigit),
                                    DigitOf(ocr.ReadGlyph(FromGrey(straight, segmentation.glyphs[i])), kSettlingDigit)};
    bool dissent = false;
    int confirming = 0;
    for (const char lone : alone) {
      dissent = dissent || (lone != kNoDigit && lone != settled[i]);
      confirming += lone == settled[i];
    }
    // One read alone bears out a digit that both line reads gave surely; one
    // that either line read doubted needs both.
    const bool bothSure = first.matched && second.matched && first.digits[i] == second.digits[i] &&
                          std::min(first.confidences[i], second.confidences[i]) >= kSureDigit;
    if (!dissent && (confirming == 2 || (confirming == 1 && bothSure))) continue;
    const auto thirdDigit = [&]() {
      if (thirdUsed) return kNoDigit;  // already one of the two line reads
      if (!third) third = ReadAsLine(ocr, straight, segmentation, kThirdLine);
      return third->matched ? third->digits[i] : kNoDigit;
    };
    const Rereads again = ReadAgain(ocr, segmentation, i, thirdDigit);
    // A clear digit that no read alone gives still stands when no reread
    // gives another (a 7 whose flag the border's removal cut reads as a 1).
    if (!dissent && confirming == 0 && endCheck == EndDigitCheck::kNoDissent && clear) {
      if (std::all_of(again.begin(), again.end(), [&](char c) { return c == kNoDigit || c == settled[i]; })) continue;
      return std::nullopt;
    }
    if (!BorneOutByRereads(settled[i], alone, again)) return std::nullopt;
  }
  OcrReading reading;
  for (std::size_t i = 0; i < count; ++i) {
    reading.text += settled[i];
    if (segmentation.dashAfter[i] && i + 1 < count) reading.text += '-';
  }
  reading.digitConfidences = confidences;
  reading.meanConfidence = std::accumulate(confidences.begin(), confidences.end(), 0.0) / double(count);
  reading.minConfidence = *std::min_element(confidences.begin(), confidences.end());
  return reading;
}

}  // namespace platereader

namespace platereader {

std::optional<char> SettleByRereads(const FirstReads& first, const Rereads& again) {
  int votes[10] = {};
  int cast = 0;
  for (const auto& reads : {first, again}) {
    for (const char c : reads) {
      if (c == kNoDigit) continue;
      ++votes[c - '0'];
      ++cast;
    }
  }
  int best = 0;
  for (int d = 1; d < 10; ++d) {
    if (votes[d] > votes[best]) best = d;
  }
  const char digit = static_cast<char>('0' + best);
  if (votes[best] < 4 || cast - votes[best] > 1 || (first[0] != digit && first[1] != digit)) return std::nullopt;
  for (const auto& reads : {first, again}) {
    for (const char c : reads) {
      if (OneAgainstStroked(c, digit)) return std::nullopt;
    }
  }
  return digit;
}

bool BorneOutByRereads(char digit, const std::array<char, 2>& alone, const Rereads& again) {
  int against = 0;
  for (const char c : alone) {
    if (c == kNoDigit || c == digit) continue;
    if (OneAgainstSeven(c, digit) || (digit == '4' && c == '1')) return false;
    ++against;
  }
  if (against > 1) return false;
  int agreeing = 0;
  for (const char c : again) {
    if (c != kNoDigit && c != digit) return false;
    agreeing += c == digit;
  }
  return agreeing >= 3;
}

}  // namespace platereader
