#include "plate_reader.h"

#include <algorithm>
#include <exception>

#include <opencv2/imgproc.hpp>

#include "candidate_scoring.h"
#include "digit_ocr.h"
#include "digit_shapes.h"
#include "glyph_reading.h"
#include "glyph_segmentation.h"
#include "plate_characters.h"
#include "plate_regions.h"

namespace platereader {

namespace {

// Straightened plates are read at this height: digits come out about 40
// pixels high, which Tesseract reads well and quickly.
constexpr int kStraightHeight = 60;
// A candidate this good, read in the printed layout, ends the search; anything
// less also tries the other way up, or the relaxed colour pass.
constexpr double kGoodScore = 0.75;
// The plate is straightened with this much around it (shares of its length
// and height), so that digits the region's outline cut off are still seen.
constexpr double kMarginAlong = 0.07;
constexpr double kMarginAcross = 0.12;
// When the digits found run to an end of the picture (within this share of
// their height) and at least this many were found, the region fell short
// of the plate: it is read again with this much of its length around it.
constexpr double kNearEndShare = 0.6;
constexpr std::size_t kFewestGlyphsToWiden = 4;
constexpr double kWideMarginAlong = 0.3;
// A glyph beside the run of digits that together with the run's end glyph
// spans no more than this many digit widths may be a piece of that digit,
// when it is at least this share of a digit wide and its top and bottom are
// the digits' within this share of their height.
constexpr double kOneDigitSpan = 1.2;
constexpr double kPieceWidthShare = 0.2;
constexpr double kPieceLineShare = 0.08;
// Wider than this many digit widths, a glyph is not a digit alone.
constexpr double kWidestGlyph = 1.25;

// Digits that are digits turned by a half turn (6 for 9); a 3, 4 or 7 never is.
constexpr const char* kTurnProof = "01689";

constexpr EndDigitCheck kCharacterRowEndCheck = EndDigitCheck::kNoDissent;
// A plate found only by its characters is a dull one, often grey and dark,
// whose sensor grain can fray the digits' ink until their reads disagree:
// when no read of the photo came through, its rows are smoothed a little
// once straightened, before their digits are looked for. Smoothing them
// always would blur the digits that a sharp read tells apart.
constexpr bool kSmoothGrain = true;

bool ReadsUpsideDown(const std::string& digits, const char* turnable) {
  return digits.find_first_not_of(turnable) == std::string::npos;
}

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
    std::vector<PlateCandidate> found = ReadRegions(bgr, FindPlateRegions(bgr, ColourTolerance::kStrict));
    if (found.empty() || !IsSure(found.front())) {
      auto relaxed = ReadRegions(bgr, FindPlateRegions(bgr, ColourTolerance::kRelaxed));
      found.insert(found.end(), relaxed.begin(), relaxed.end());
    }
    if (found.empty() || !IsSure(found.front())) {
      auto outlined = ReadRegions(bgr, FindPlateOutlines(bgr));
      found.insert(found.end(), outlined.begin(), outlined.end());
    }
    if (found.empty()) {
      auto cut = ReadRegions(bgr, FindPlateRegions(bgr, ColourTolerance::kStrictCutByEdges));
      found.insert(found.end(), cut.begin(), cut.end());
    }
    // Last, yellow regions of no plate's shape are parted by shade; an end
    // digit read from there must be borne out by a read of it alone, as
    // what is left of a frame beside it reads as part of it more often.
    if (found.empty()) {
      auto split =
          ReadRegions(bgr, FindPlateRegions(bgr, ColourTolerance::kStrictSplitByShade), EndDigitCheck::kConfirmed);
      found.insert(found.end(), split.begin(), split.end());
    }
    // A plate whose yellow is too weak for all of these (white light, glare
    // over the whole plate, shade) is still found by its row of characters.
    // Its outline is drawn from the characters, not from the plate's edges:
    // a digit that the row did not hold apart (one joined to the border)
    // may read as another, so a reading of more digits than the row holds
    // is dropped.
    // When nothing at all was read, the rows are read once more smoothed
    // (see kSmoothGrain).
    if (found.empty() || !IsSure(found.front())) {
      const std::vector<CharacterRow> rows = FindPlatesByCharacters(bgr);
      for (const bool smooth : {false, kSmoothGrain}) {
        if (smooth && !found.empty()) break;
        for (const CharacterRow& row : rows) {
          for (const PlateCandidate& candidate : ReadRegions(bgr, {row.region}, kCharacterRowEndCheck, smooth)) {
            if (candidate.plate.size() <= row.characters) found.push_back(candidate);
          }
        }
      }
    }
    return DecideCandidates(std::move(found));
  }

  std::vector<PlateCandidate> ReadRegions(const cv::Mat& bgr, const std::vector<PlateRegion>& regions,
                                          EndDigitCheck endCheck = EndDigitCheck::kNoDissent,
                                          bool smoothGrain = false) {
    std::vector<PlateCandidate> found;
    for (const PlateRegion& region : regions) {
      for (const PlateCandidate& candidate : ReadRegion(bgr, region, endCheck, smoothGrain)) found.push_back(candidate);
    }
    return MergeCandidates(std::move(found));
  }

  // Reads a region both ways up. A plate can read upside down too (a turned
  // 4 may still read as a 4), and blue paint beside a plate can fake the
  // blue strip, so two readings that disagree are both kept unless the
  // outline of a 1, 2, 3, 4 or 7 proves one of them right way up: the decision
  // at the end sees their dispute, also when another region reads only one
  // of them. A lone reading is taken the way the strip says; without a strip
  // unless it is made of digits that read the same turned (0, 1, 8, and 6
  // for 9) and no outline proves it right way up; against the strip only
  // when an outline does.
  std::vector<PlateCandidate> ReadRegion(const cv::Mat& bgr, const PlateRegion& region, EndDigitCheck endCheck,
                                         bool smoothGrain) {
    const BlueStripEnd strip = FindBlueStrip(bgr, region);
    const Orientation first = strip.found ? strip.orientation : Orientation::kAsFound;
    const Orientation second = first == Orientation::kAsFound ? Orientation::kTurned : Orientation::kAsFound;
    const std::optional<OrientedReading> best = ReadOriented(bgr, region, first, endCheck, smoothGrain);
    const std::optional<OrientedReading> other = ReadOriented(bgr, region, second, endCheck, smoothGrain);
    if (best && other) {
      // A reading whose digits' outlines prove it right way up, against one
      // that none does: the first, even against the strip (blue paint beside
      // a plate fakes one). Neither proved: the strip's side.
      if (best->upright != other->upright) return {best->upright ? best->candidate : other->candidate};
      if (!best->upright && strip.found) return {best->candidate};
      return {best->candidate, other->candidate};
    }
    if (best && (strip.found || best->upright || !ReadsUpsideDown(best->candidate.plate, kTurnProof)))
      return {best->candidate};
    // Against the strip: only a reading proved right way up; without one, any
    // that cannot be the plate upside down or that an outline proves upright.
    if (other && (other->upright || (!strip.found && !ReadsUpsideDown(other->candidate.plate, kTurnProof))))
      return {other->candidate};
    return {};
  }

  // A reading of one way up, and whether one of its digits (a 1, 2, 3, 4 or 7)
  // shows by its outline that this way is up.
  struct OrientedReading {
    PlateCandidate candidate;
    bool upright = false;
  };

  // The straightened plate and its digits, laid out as plates print them.
  struct Glyphs {
    cv::Mat straight;
    Segmentation segmentation;
  };

  // Segments the region with `along` of its length around it. Nothing when
  // no run of digits is printed there, or one is cut or joined to more.
  // `reachesEnd` tells whether the glyphs found run to an end of the picture
  // (glare or shade cut the region short of the plate's end).
  static std::optional<Glyphs> SegmentRegion(const cv::Mat& bgr, const PlateRegion& region, Orientation orientation,
                                             double along, bool smoothGrain, bool& reachesEnd) {
    Glyphs found;
    found.straight = StraightenWithMargin(bgr, region, orientation, kStraightHeight, along, kMarginAcross);
    if (smoothGrain) cv::GaussianBlur(found.straight, found.straight, cv::Size(3, 3), 0);
    found.segmentation = SegmentGlyphs(found.straight, kStraightHeight);
    Segmentation& segmentation = found.segmentation;
    const cv::Mat& straight = found.straight;
    reachesEnd = false;
    if (segmentation.glyphs.size() >= kFewestGlyphsToWiden) {
      const double nearEnd = kNearEndShare * segmentation.glyphHeight;
      reachesEnd = segmentation.glyphs.front().x < nearEnd || segmentation.glyphs.back().br().x > straight.cols - nearEnd;
    }
    if (!KeepPrintedRun(segmentation)) return std::nullopt;
    // A digit cut by the picture's edge may be another digit's part (a 9
    // cut on the left reads as a 3): such a plate is not read from here.
    for (const cv::Rect& glyph : segmentation.glyphs) {
      if (glyph.x <= 1 || glyph.br().x >= straight.cols - 1) return std::nullopt;
    }
    // A glyph wider than a digit still holds some of the border, a screw or
    // dirt beside it, and the whole may read as another digit.
    std::vector<int> widths;
    for (const cv::Rect& glyph : segmentation.glyphs) widths.push_back(glyph.width);
    std::sort(widths.begin(), widths.end());
    const double digitWidth = widths[widths.size() * 3 / 4];
    if (widths.back() > kWidestGlyph * digitWidth) return std::nullopt;
    return found;
  }

  std::optional<OrientedReading> ReadOriented(const cv::Mat& bgr, const PlateRegion& region, Orientation orientation,
                                              EndDigitCheck endCheck, bool smoothGrain) {
    bool reachesEnd = false;
    std::optional<Glyphs> glyphs = SegmentRegion(bgr, region, orientation, kMarginAlong, smoothGrain, reachesEnd);
    if (!glyphs && reachesEnd) {
      glyphs = SegmentRegion(bgr, region, orientation, kWideMarginAlong, smoothGrain, reachesEnd);
    }
    if (!glyphs) return std::nullopt;
    const cv::Mat& straight = glyphs->straight;
    const Segmentation& segmentation = glyphs->segmentation;
    const std::optional<OcrReading> reading = ReadGlyphs(*ocr_, straight, segmentation, endCheck);
    if (!reading) return std::nullopt;
    const std::optional<PlateCandidate> candidate = ScoreCandidate(region, *reading);
    if (!candidate) return std::nullopt;
    OrientedReading oriented{*candidate, false};
    const std::string digits = DigitsOf(reading->text);
    const cv::Rect inkArea(0, 0, segmentation.ink.cols, segmentation.ink.rows);
    for (std::size_t i = 0; i < digits.size() && i < segmentation.glyphs.size(); ++i) {
      oriented.upright = oriented.upright || ShowsUpright(segmentation.ink(segmentation.glyphs[i] & inkArea), digits[i]);
    }
    return oriented;
  }

  // More glyphs than a plate holds come from the margin around it (clutter
  // beside the plate): the run of 7 or 8 laid out as plates print them is
  // the plate. Nothing is kept when no run is.
  static bool KeepPrintedRun(Segmentation& segmentation) {
    if (HasPrintedGrouping(segmentation)) return true;
    const std::size_t count = segmentation.glyphs.size();
    for (const std::size_t length : {std::size_t{8}, std::size_t{7}}) {
      if (count <= length) continue;
      std::optional<std::size_t> found;
      for (std::size_t start = 0; start + length <= count; ++start) {
        Segmentation run = segmentation;
        run.glyphs.assign(segmentation.glyphs.begin() + static_cast<long>(start),
                          segmentation.glyphs.begin() + static_cast<long>(start + length));
        run.dashAfter.assign(segmentation.dashAfter.begin() + static_cast<long>(start),
                             segmentation.dashAfter.begin() + static_cast<long>(start + length));
        run.dashAfter.back() = false;
        if (!HasPrintedGrouping(run)) continue;
        if (found) return false;  // two runs fit: which one is the plate is not clear
        // A glyph left out that spans no more than one digit together with
        // the run's end glyph may be a piece of the end digit (the strip's or
        // the border's removal cut a stroke off), the end glyph only its
        // other piece: the plate is not read from here.
        if (start > 0 && MayBeOneDigit(run, segmentation.glyphs[start - 1], segmentation.glyphs[start])) return false;
        if (start + length < count &&
            MayBeOneDigit(run, segmentation.glyphs[start + length], segmentation.glyphs[start + length - 1])) {
          return false;
        }
        found = start;
      }
      if (found) {
        const auto from = static_cast<long>(*found);
        segmentation.glyphs.assign(segmentation.glyphs.begin() + from,
                                   segmentation.glyphs.begin() + from + static_cast<long>(length));
        segmentation.dashAfter.assign(segmentation.dashAfter.begin() + from,
                                      segmentation.dashAfter.begin() + from + static_cast<long>(length));
        segmentation.dashAfter.back() = false;
        return true;
      }
    }
    return false;
  }

  // Whether a glyph left out beside the run's end glyph may be a piece of
  // the same digit: a stroke, not a sliver of the border, standing on the
  // digits' line from their top to their bottom, and the two together no
  // wider than a digit of `run` (the width most of its glyphs reach).
  static bool MayBeOneDigit(const Segmentation& run, const cv::Rect& outside, const cv::Rect& end) {
    std::vector<int> widths;
    std::vector<int> tops;
    std::vector<int> bottoms;
    for (const cv::Rect& glyph : run.glyphs) {
      widths.push_back(glyph.width);
      tops.push_back(glyph.y);
      bottoms.push_back(glyph.br().y);
    }
    std::sort(widths.begin(), widths.end());
    std::sort(tops.begin(), tops.end());
    std::sort(bottoms.begin(), bottoms.end());
    const double digitWidth = widths[widths.size() * 3 / 4];
    const double reach = kPieceLineShare * run.glyphHeight;
    return outside.width >= kPieceWidthShare * digitWidth && (outside | end).width <= kOneDigitSpan * digitWidth &&
           std::abs(outside.y - tops[tops.size() / 2]) <= reach &&
           std::abs(outside.br().y - bottoms[bottoms.size() / 2]) <= reach;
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
