#include "glyph_reading.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include <opencv2/imgproc.hpp>

namespace platereader {

namespace {

// The clean line: digits this high, evenly spaced, dashes where found.
constexpr int kLineDigitHeight = 40;
constexpr int kLineGap = 8;
constexpr int kLinePad = 16;
// Less certain than this, a digit is read again on its own.
constexpr double kSureDigit = 0.85;
// A digit read on its own must be at least this certain to settle a doubt.
constexpr double kSettlingDigit = 0.6;

cv::Mat GlyphAt(const cv::Mat& ink, const cv::Rect& box, int height) {
  const cv::Rect clipped = box & cv::Rect(0, 0, ink.cols, ink.rows);
  cv::Mat scaled;
  const double factor = double(height) / std::max(1, clipped.height);
  cv::resize(ink(clipped), scaled, cv::Size(std::max(1, static_cast<int>(std::lround(clipped.width * factor))), height), 0,
             0, cv::INTER_AREA);
  return scaled;
}

cv::Mat CleanLine(const Segmentation& segmentation) {
  std::vector<cv::Mat> glyphs;
  int width = 2 * kLinePad;
  for (std::size_t i = 0; i < segmentation.glyphs.size(); ++i) {
    glyphs.push_back(GlyphAt(segmentation.ink, segmentation.glyphs[i], kLineDigitHeight));
    width += glyphs.back().cols + kLineGap;
    if (segmentation.dashAfter[i]) width += kLineDigitHeight / 3 + kLineGap;
  }
  cv::Mat line(kLineDigitHeight + 2 * kLinePad, width, CV_8UC1, cv::Scalar(255));
  int x = kLinePad;
  for (std::size_t i = 0; i < glyphs.size(); ++i) {
    cv::Mat target = line(cv::Rect(x, kLinePad, glyphs[i].cols, kLineDigitHeight));
    cv::Mat inverted = 255 - glyphs[i];
    inverted.copyTo(target);
    x += glyphs[i].cols + kLineGap;
    if (segmentation.dashAfter[i]) {
      const int dashWidth = kLineDigitHeight / 3;
      cv::rectangle(line, cv::Rect(x, kLinePad + kLineDigitHeight * 9 / 20, dashWidth, kLineDigitHeight / 10 + 1),
                    cv::Scalar(0), cv::FILLED);
      x += dashWidth + kLineGap;
    }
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

cv::Mat FromInk(const Segmentation& segmentation, const cv::Rect& box) {
  return LoneGlyph(255 - GlyphAt(segmentation.ink, box, 56), 56);
}

cv::Mat FromGrey(const cv::Mat& straight, const Segmentation& segmentation, const cv::Rect& box) {
  const int margin = std::max(1, box.height / 12);
  const cv::Rect wider = cv::Rect(box.x - margin, box.y - margin, box.width + 2 * margin, box.height + 2 * margin) &
                         cv::Rect(0, 0, straight.cols, straight.rows);
  cv::Mat gray, scaled, binary;
  cv::cvtColor(straight(wider), gray, cv::COLOR_BGR2GRAY);
  const double factor = 32.0 / std::max(1, wider.height);
  cv::resize(gray, scaled, cv::Size(std::max(1, static_cast<int>(std::lround(wider.width * factor))), 32), 0, 0,
             cv::INTER_CUBIC);
  cv::threshold(scaled, binary, 0, 255, cv::THRESH_BINARY | cv::THRESH_OTSU);
  (void)segmentation;
  return LoneGlyph(binary, 32);
}

// A second opinion on one digit: two lone reads that agree, or one that
// agrees with the line's read.
std::optional<char> Settle(DigitOcr& ocr, const cv::Mat& straight, const Segmentation& segmentation, std::size_t index,
                           char lineRead) {
  const cv::Rect& box = segmentation.glyphs[index];
  const OcrReading ink = ocr.ReadGlyph(FromInk(segmentation, box));
  const OcrReading grey = ocr.ReadGlyph(FromGrey(straight, segmentation, box));
  const auto digit = [](const OcrReading& r) -> char {
    return r.text.size() == 1 && r.text[0] >= '0' && r.text[0] <= '9' && r.meanConfidence >= kSettlingDigit ? r.text[0]
                                                                                                            : '\0';
  };
  const char a = digit(ink);
  const char b = digit(grey);
  if (a != '\0' && a == b) return a;
  if (lineRead != '\0' && (a == lineRead || b == lineRead) && (a == '\0' || b == '\0')) return lineRead;
  return std::nullopt;
}

}  // namespace

std::optional<OcrReading> ReadGlyphs(DigitOcr& ocr, const cv::Mat& straight, const Segmentation& segmentation) {
  const std::size_t count = segmentation.glyphs.size();
  if (count == 0 || segmentation.dashAfter.size() != count) return std::nullopt;
  const OcrReading line = ocr.ReadLine(CleanLine(segmentation));
  std::string digits;
  for (char c : line.text) {
    if (c >= '0' && c <= '9') digits += c;
  }
  const bool matched = digits.size() == count && line.digitConfidences.size() == count;
  std::string settled;
  std::vector<double> confidences;
  for (std::size_t i = 0; i < count; ++i) {
    const char lineRead = matched ? digits[i] : '\0';
    const double confidence = matched ? line.digitConfidences[i] : 0.0;
    if (lineRead != '\0' && confidence >= kSureDigit) {
      settled += lineRead;
      confidences.push_back(confidence);
      continue;
    }
    const std::optional<char> second = Settle(ocr, straight, segmentation, i, lineRead);
    if (!second) return std::nullopt;
    settled += *second;
    confidences.push_back(kSureDigit);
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
