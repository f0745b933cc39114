/*
 * Turns the left part of a camera frame and measures its brightness, and picks a plate out of a
 * JSON reply. The turn is done whole, or in bands through TurnedRows, whose running sum and row
 * position carry over from one FillRows call to the next; Brightness then adds what the bands left
 * out, so both ways give the same mean. The reply side uses no pixels: ChoosePlate keeps the best
 * integer text and the best other text apart, and CleanLookAlikes works on one text alone.
 */
#include "wash/plate_photo_image.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

#include "foundation/rgba_kernels.h"
#include "foundation/text_readers.h"

namespace zw::photo {

TurnedFrame TurnLeftPart(const CameraFrame& frame) { return TurnLeftPart(frame, frame.height); }

TurnedFrame TurnLeftPart(const CameraFrame& frame, int turned_width) {
  if (frame.empty()) return {Texture(), std::numeric_limits<double>::infinity()};
  const int W = frame.width;
  const int H = frame.height;
  // Truncated: a width of 1280 gives 896, while a width of 1 gives 0 and takes the early return
  // below, which keeps the divisor from being zero.
  const int h = static_cast<int>(static_cast<float>(W) * 0.7f);
  const int kept = std::clamp(turned_width, 0, H);
  Texture image;
  // Every pixel of the image is written below.
  image.ResizeForOverwrite(kept, std::max(h, 0));
  if (h <= 0) return {std::move(image), std::numeric_limits<double>::infinity()};
  const std::uint64_t total = rgba::TurnLeftColumns(frame.rgba, W, H, h, image.MutableBytes(), kept);
  const double brightness = (60.0 + static_cast<double>(total)) / (static_cast<double>(H) * 3.0 * h);
  return {std::move(image), brightness};
}

// Only the frame's pixel pointer is held, so the pixels must stay valid until the last FillRows or
// Brightness call.
TurnedRows::TurnedRows(const CameraFrame& frame, int turned_width) : frame_(frame) {
  if (frame.empty()) return;
  turned_height_ = std::max(static_cast<int>(static_cast<float>(frame.width) * 0.7f), 0);
  kept_ = std::clamp(turned_width, 0, frame.height);
}

// Bands must come in order without gaps, since each adds its pixels to total_ once; any other
// first row returns with the band untouched.
void TurnedRows::FillRows(int first, int count, std::uint8_t* band) {
  count = std::min(count, turned_height_ - first);
  if (first != next_row_ || count <= 0) return;
  // Turned rows first .. first + count - 1 are source columns
  // h - 1 - first down to h - first - count.
  const int first_column = turned_height_ - first - count;
  // With 896 turned rows, the first band of 16 reads columns 880 to 895. The full frame width
  // stays the row stride.
  total_ += rgba::TurnLeftColumns(frame_.rgba + static_cast<std::size_t>(first_column) * 4, frame_.width, kept_,
                                  count, band, kept_);
  next_row_ = first + count;
}

// Rows still unturned go through a scratch band, which moves next_row_ to the end, so a later
// FillRows writes nothing.
double TurnedRows::Brightness() {
  if (frame_.empty() || turned_height_ <= 0) return std::numeric_limits<double>::infinity();
  if (next_row_ < turned_height_) {
    std::vector<std::uint8_t> band(static_cast<std::size_t>(kept_) * 4 * 16);
    while (next_row_ < turned_height_) FillRows(next_row_, 16, band.data());
  }
  // Summing into a copy lets a second call return the same value.
  std::uint64_t total = total_;
  const std::size_t row_pixels = static_cast<std::size_t>(frame_.width);
  // Source rows from kept_ on were trimmed from the image but still count towards the mean.
  for (int i = kept_; i < frame_.height; ++i) {
    total += rgba::SumRgb(frame_.rgba + static_cast<std::size_t>(i) * row_pixels * 4,
                          static_cast<std::size_t>(turned_height_));
  }
  return (60.0 + static_cast<double>(total)) /
         (static_cast<double>(frame_.height) * 3.0 * static_cast<double>(turned_height_));
}

namespace {
struct Candidate {
  std::string plate = "ERROR";
  double score = 0;
};

bool AbsentOrNull(const nlohmann::json& object, const char* key) {
  return !object.contains(key) || object[key].is_null();
}
}  // namespace

PlateChoice ChoosePlate(const nlohmann::json& reply) {
  Candidate digits, other;
  if (reply.is_object() && reply.contains("images") && !reply["images"].is_null()) {
    const nlohmann::json& images = reply["images"];
    if (!images.is_array()) return {PlateChoice::Kind::Malformed, ""};
    for (const nlohmann::json& image : images) {
      if (!image.is_object()) return {PlateChoice::Kind::Malformed, ""};
      if (AbsentOrNull(image, "results")) continue;
      const nlohmann::json& results = image["results"];
      if (!results.is_array()) return {PlateChoice::Kind::Malformed, ""};
      for (const nlohmann::json& result : results) {
        if (!result.is_object()) return {PlateChoice::Kind::Malformed, ""};
        if (AbsentOrNull(result, "plate") || AbsentOrNull(result, "score")) continue;
        const nlohmann::json& plate = result["plate"];
        const nlohmann::json& score = result["score"];
        if (!plate.is_string() || !score.is_number_float()) return {PlateChoice::Kind::Malformed, ""};
        const std::string text = plate.get<std::string>();
        Candidate& candidate = TryParseInt32(text) ? digits : other;
        if (score.get<double>() > candidate.score) candidate = {text, score.get<double>()};
      }
    }
  }
  // An integer text wins whatever its score: "1234" at 0.2 beats "AB12" at 0.9.
  const Candidate& chosen = digits.plate != "ERROR" ? digits : other;
  if (chosen.plate == "ERROR") return {PlateChoice::Kind::NoPlate, ""};
  return {PlateChoice::Kind::Plate, chosen.plate};
}

// Letters outside the table stay, so "AB1O" becomes "A810".
std::string CleanLookAlikes(std::string plate) {
  if (TryParseInt32(plate)) return plate;
  static constexpr std::pair<char, char> kLookAlikes[] = {{'B', '8'}, {'o', '0'}, {'O', '0'}, {'i', '1'}, {'I', '1'},
                                                          {'Z', '2'}, {'z', '2'}, {'s', '5'}, {'S', '5'}, {'T', '7'}};
  for (const auto& [letter, digit] : kLookAlikes) {
    for (char& c : plate) {
      if (c == letter) c = digit;
    }
  }
  return plate;
}

}  // namespace zw::photo
