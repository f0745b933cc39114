// One Tesseract instance set up to read a single line of plate digits.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

namespace tesseract {
class TessBaseAPI;
}

namespace platereader {

struct OcrReading {
  std::string text;          // the characters read, whitelist only
  double meanConfidence = 0; // 0 to 1, mean over the characters
  double minConfidence = 0;  // 0 to 1, the least certain character
  std::vector<double> digitConfidences;  // 0 to 1, one per digit of `text`, in order
};

class DigitOcr {
 public:
  // Sets up Tesseract ("eng", digits only, one text line) once.
  // On failure returns nullptr and puts a readable reason into `error`.
  [[nodiscard]] static std::unique_ptr<DigitOcr> Create(std::string& error);
  ~DigitOcr();
  DigitOcr(const DigitOcr&) = delete;
  DigitOcr& operator=(const DigitOcr&) = delete;

  // REQUIRES: `line` is an 8-bit, 1-channel image of dark text on a light
  // background, one text line. Returns an empty reading when nothing is read.
  [[nodiscard]] OcrReading ReadLine(const cv::Mat& line);

  // The same for one glyph alone: `text` holds at most one character.
  [[nodiscard]] OcrReading ReadGlyph(const cv::Mat& glyph);

 private:
  explicit DigitOcr(std::unique_ptr<tesseract::TessBaseAPI> api);
  OcrReading Recognise(const cv::Mat& image);
  std::unique_ptr<tesseract::TessBaseAPI> api_;
};

}  // namespace platereader
