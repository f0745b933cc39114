#include "digit_ocr.h"

#include <algorithm>
#include <vector>

#include <tesseract/baseapi.h>
#include <tesseract/resultiterator.h>

namespace platereader {

namespace {

// Plates print dashes between digit groups; reading them as dashes keeps
// Tesseract from turning them into digits.
constexpr const char* kWhitelist = "0123456789-";

}  // namespace

DigitOcr::DigitOcr(std::unique_ptr<tesseract::TessBaseAPI> api) : api_(std::move(api)) {}

DigitOcr::~DigitOcr() {
  if (api_) api_->End();
}

std::unique_ptr<DigitOcr> DigitOcr::Create(std::string& error) {
  auto api = std::make_unique<tesseract::TessBaseAPI>();
  // Dictionaries only slow a digits-only read down; they are init-only
  // settings, so they go to Init rather than SetVariable.
  std::vector<std::string> names = {"load_system_dawg", "load_freq_dawg", "load_punc_dawg",
                                    "load_number_dawg", "load_unambig_dawg", "load_bigram_dawg"};
  std::vector<std::string> values(names.size(), "0");
  if (api->Init(nullptr, "eng", tesseract::OEM_LSTM_ONLY, nullptr, 0, &names, &values, false) != 0) {
    error = "Tesseract could not load the \"eng\" language data (install tesseract-ocr-eng)";
    return nullptr;
  }
  api->SetPageSegMode(tesseract::PSM_SINGLE_LINE);
  if (!api->SetVariable("tessedit_char_whitelist", kWhitelist)) {
    error = "Tesseract refused the digits whitelist";
    return nullptr;
  }
  api->SetVariable("debug_file", "/dev/null");
  return std::unique_ptr<DigitOcr>(new DigitOcr(std::move(api)));
}

OcrReading DigitOcr::ReadLine(const cv::Mat& line) {
  api_->SetPageSegMode(tesseract::PSM_SINGLE_LINE);
  return Recognise(line);
}

OcrReading DigitOcr::ReadGlyph(const cv::Mat& glyph) {
  // Tesseract's line recogniser reads a lone glyph as a word better than in
  // its single-character mode.
  api_->SetPageSegMode(tesseract::PSM_SINGLE_CHAR);
  OcrReading reading = Recognise(glyph);
  api_->SetPageSegMode(tesseract::PSM_SINGLE_LINE);
  return reading;
}

OcrReading DigitOcr::Recognise(const cv::Mat& line) {
  OcrReading reading;
  if (line.empty() || line.type() != CV_8UC1) return reading;
  // A picture without both ink and paper holds nothing to read (and sends
  // Tesseract down a path that leaks its row).
  double darkest = 0;
  double brightest = 0;
  cv::minMaxLoc(line, &darkest, &brightest);
  if (darkest > 100 || brightest < 156) return reading;
  api_->SetImage(line.data, line.cols, line.rows, 1, static_cast<int>(line.step));
  api_->SetSourceResolution(300);
  if (api_->Recognize(nullptr) != 0) {
    api_->Clear();
    return reading;
  }
  std::unique_ptr<tesseract::ResultIterator> it(api_->GetIterator());
  double sum = 0;
  double least = 1;
  int count = 0;
  if (it) {
    do {
      std::unique_ptr<char[]> symbol(it->GetUTF8Text(tesseract::RIL_SYMBOL));
      if (!symbol) continue;
      const double confidence = std::clamp(it->Confidence(tesseract::RIL_SYMBOL) / 100.0, 0.0, 1.0);
      reading.text += symbol.get();
      if (symbol[0] >= '0' && symbol[0] <= '9') reading.digitConfidences.push_back(confidence);
      sum += confidence;
      least = std::min(least, confidence);
      ++count;
    } while (it->Next(tesseract::RIL_SYMBOL));
  }
  if (count > 0) {
    reading.meanConfidence = sum / count;
    reading.minConfidence = least;
  }
  api_->Clear();
  return reading;
}

}  // namespace platereader
