#include "plate_reader.h"

#include <exception>

#include <opencv2/imgproc.hpp>

#include "candidate_scoring.h"
#include "digit_ocr.h"
#include "line_cleaning.h"
#include "plate_regions.h"

namespace platereader {

namespace {

// Straightened plates are read at this height: digits come out about 40
// pixels high, which Tesseract reads well and quickly.
constexpr int kStraightHeight = 60;
// A candidate this good, read in the printed layout, ends the search; anything
// less also tries the other way up, or the relaxed colour pass.
constexpr double kGoodScore = 0.75;

bool IsSure(const std::optional<PlateCandidate>& candidate) {
  return candidate && candidate->score >= kGoodScore && candidate->printedLayout;
}

class TesseractPlateReader final : public PlateReader {
 public:
  explicit TesseractPlateReader(std::unique_ptr<DigitOcr> ocr) : ocr_(std::move(ocr)) {}

  std::vector<PlateCandidate> Read(const cv::Mat& photo) override {
    // OpenCV reports what it cannot do by throwing; a photo it cannot handle
    // simply holds no plate.
    try {
      return ReadConverted(photo);
    } catch (const std::exception&) {
      return {};
    }
  }

 private:
  std::vector<PlateCandidate> ReadConverted(const cv::Mat& photo) {
    cv::Mat bgr;
    if (photo.empty() || photo.depth() != CV_8U) return {};
    if (photo.channels() == 3) {
      bgr = photo;
    } else if (photo.channels() == 1) {
      cv::cvtColor(photo, bgr, cv::COLOR_GRAY2BGR);
    } else if (photo.channels() == 4) {
      cv::cvtColor(photo, bgr, cv::COLOR_BGRA2BGR);
    } else {
      return {};
    }
    std::vector<PlateCandidate> found = ReadRegions(bgr, ColourTolerance::kStrict);
    if (found.empty() || !IsSure(found.front())) {
      auto relaxed = ReadRegions(bgr, ColourTolerance::kRelaxed);
      found.insert(found.end(), relaxed.begin(), relaxed.end());
    }
    return MergeCandidates(std::move(found));
  }

  std::vector<PlateCandidate> ReadRegions(const cv::Mat& bgr, ColourTolerance tolerance) {
    std::vector<PlateCandidate> found;
    for (const PlateRegion& region : FindPlateRegions(bgr, tolerance)) {
      if (auto candidate = ReadRegion(bgr, region)) found.push_back(*candidate);
    }
    return MergeCandidates(std::move(found));
  }

  // Reads a region the way its blue strip says first; when that gives no
  // good reading, or there is no strip, the other way up too, keeping the
  // more certain reading.
  std::optional<PlateCandidate> ReadRegion(const cv::Mat& bgr, const PlateRegion& region) {
    const BlueStripEnd strip = FindBlueStrip(bgr, region);
    const Orientation first = strip.found ? strip.orientation : Orientation::kAsFound;
    std::optional<PlateCandidate> best = ReadOriented(bgr, region, first);
    if (strip.found && IsSure(best)) return best;
    const Orientation second = first == Orientation::kAsFound ? Orientation::kTurned : Orientation::kAsFound;
    std::optional<PlateCandidate> other = ReadOriented(bgr, region, second);
    if (other && (!best || other->score > best->score)) best = other;
    return best;
  }

  std::optional<PlateCandidate> ReadOriented(const cv::Mat& bgr, const PlateRegion& region, Orientation orientation) {
    const CleanLine line = CleanPlateLine(StraightenRegion(bgr, region, orientation, kStraightHeight));
    if (line.glyphCount < static_cast<int>(kMinDigits)) return std::nullopt;
    return ScoreCandidate(region, ReadAgreed(line.image));
  }

  // Tesseract now and then misreads one glyph of a clean line with full
  // confidence, and rarely the same glyph in a softened or a smaller copy of
  // the line. Two readings that agree are taken; otherwise a third decides.
  OcrReading ReadAgreed(const cv::Mat& line) {
    OcrReading first = ocr_->ReadLine(line);
    cv::Mat softened;
    cv::GaussianBlur(line, softened, cv::Size(3, 3), 0);
    OcrReading second = ocr_->ReadLine(softened);
    if (DigitsOf(first.text) == DigitsOf(second.text)) return first.meanConfidence >= second.meanConfidence ? first : second;
    cv::Mat smaller;
    cv::resize(line, smaller, cv::Size(), 0.5, 0.5, cv::INTER_AREA);
    OcrReading third = ocr_->ReadLine(smaller);
    if (DigitsOf(third.text) == DigitsOf(second.text)) return second;
    return first;
  }

  std::unique_ptr<DigitOcr> ocr_;
};

}  // namespace

std::unique_ptr<PlateReader> PlateReader::Create(std::string& error) {
  auto ocr = DigitOcr::Create(error);
  if (!ocr) return nullptr;
  return std::make_unique<TesseractPlateReader>(std::move(ocr));
}

}  // namespace platereader
