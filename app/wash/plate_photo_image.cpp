#include "foundation/text_readers.h"
#include "wash/plate_photo_image.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "foundation/rgba_kernels.h"
#include "foundation/yuv420_rows.h"
#include "wash/plate_lookup.h"

namespace zw::photo {

TurnedFrame TurnLeftPart(const CameraFrame& frame) { return TurnLeftPart(frame, frame.height); }

TurnedFrame TurnLeftPart(const CameraFrame& frame, int turned_width) {
  if (frame.empty()) return {Texture(), std::numeric_limits<double>::infinity()};
  const int W = frame.width;
  const int H = frame.height;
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

TurnedYuvFrame TurnLeftPartYuv(const CameraFrame& frame, int turned_width) {
  TurnedYuvFrame turned{Yuv420Image(), std::numeric_limits<double>::infinity()};
  if (frame.empty()) return turned;
  const int W = frame.width;
  const int H = frame.height;
  const int h = static_cast<int>(static_cast<float>(W) * 0.7f);
  const int kept = std::clamp(turned_width, 0, H);
  if (h <= 0) return turned;
  turned.image.Allocate(kept, h);
  std::uint64_t total = 0;
  for (int i = kept; i < H; ++i) total += rgba::SumRgb(frame.rgba + static_cast<std::size_t>(i) * W * 4, h);
  if (kept > 0) {
    // Turned rows y0 .. y0 + 15 are source columns h - 1 - y0 down to h - 16 - y0.
    constexpr int kBand = 16;
    const std::size_t row_bytes = static_cast<std::size_t>(kept) * 4;
    std::vector<std::uint8_t> band(row_bytes * kBand);
    const Yuv420Image& image = turned.image;
    for (int y0 = 0; y0 < h; y0 += kBand) {
      const int first_column = std::max(0, h - y0 - kBand);
      const int rows = h - y0 - first_column;
      total += rgba::TurnLeftColumns(frame.rgba + static_cast<std::size_t>(first_column) * 4, W, kept, rows,
                                     band.data(), kept);
      for (int r = 0; r < rows; r += 2) {
        const int y = y0 + r;
        const std::uint8_t* first = band.data() + static_cast<std::size_t>(r) * row_bytes;
        const bool pair = r + 1 < rows;
        std::uint8_t* first_y = image.Y() + static_cast<std::size_t>(y) * image.LumaWidth();
        std::uint8_t* second_y = first_y + image.LumaWidth();
        const std::size_t chroma = static_cast<std::size_t>(y / 2) * image.ChromaWidth();
        yuv420::ConvertRowPair(first, pair ? first + row_bytes : first, kept, first_y, second_y, image.Cb() + chroma,
                               image.Cr() + chroma);
      }
    }
  }
  turned.brightness = (60.0 + static_cast<double>(total)) / (static_cast<double>(H) * 3.0 * h);
  return turned;
}

Texture CropColumns(const Texture& source, int endwidth) {
  if (endwidth < 0) endwidth = 0;
  Texture out(endwidth, source.Height(), source.Format());
  const int copied = std::min(endwidth, source.Width());
  if (copied <= 0) return out;
  if (source.Format() == TextureFormat::RGBA32) {
    const std::uint8_t* from = source.Bytes();
    std::uint8_t* to = out.MutableBytes();
    for (int y = 0; y < source.Height(); ++y) {
      std::memcpy(to + static_cast<std::size_t>(y) * endwidth * 4, from + static_cast<std::size_t>(y) * source.Width() * 4,
                  static_cast<std::size_t>(copied) * 4);
    }
  } else {
    const std::vector<Color> from = source.GetPixels();
    std::vector<Color> to = out.GetPixels();
    for (int y = 0; y < source.Height(); ++y) {
      for (int x = 0; x < copied; ++x) {
        to[static_cast<std::size_t>(y) * endwidth + x] = from[static_cast<std::size_t>(y) * source.Width() + x];
      }
    }
    (void)out.SetPixels(std::move(to));
  }
  out.Apply();
  return out;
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
  const Candidate& chosen = digits.plate != "ERROR" ? digits : other;
  if (chosen.plate == "ERROR") return {PlateChoice::Kind::NoPlate, ""};
  return {PlateChoice::Kind::Plate, chosen.plate};
}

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
