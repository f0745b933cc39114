#include "plate_reader.h"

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
// A candidate this good ends the search; below it the relaxed colour pass runs.
constexpr double kGoodScore = 0.75;

class TesseractPlateReader final : public PlateReader {
 public:
  explicit TesseractPlateReader(std::unique_ptr<DigitOcr> ocr) : ocr_(std::move(ocr)) {}

  std::vector<PlateCandidate> Read(const cv::Mat& photo) override {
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
    if (found.empty() || found.front().score < kGoodScore) {
      auto relaxed = ReadRegions(bgr, ColourTolerance::kRelaxed);
      found.insert(found.end(), relaxed.begin(), relaxed.end());
    }
    return MergeCandidates(std::move(found));
  }

 private:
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
    if (strip.found && best && best->score >= kGoodScore) return best;
    const Orientation second = first == Orientation::kAsFound ? Orientation::kTurned : Orientation::kAsFound;
    std::optional<PlateCandidate> other = ReadOriented(bgr, region, second);
    if (other && (!best || other->score > best->score)) best = other;
    return best;
  }

  std::optional<PlateCandidate> ReadOriented(const cv::Mat& bgr, const PlateRegion& region, Orientation orientation) {
    const CleanLine line = CleanPlateLine(StraightenRegion(bgr, region, orientation, kStraightHeight));
    if (line.glyphCount < static_cast<int>(kMinDigits)) return std::nullopt;
    return ScoreCandidate(region, ocr_->ReadLine(line.image));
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
