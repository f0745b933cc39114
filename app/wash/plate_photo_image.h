// The pure steps of the plate photo: the turn of the frame's left 70 % with
// its brightness in one pass, the trim of the turned image, and the choice of
// one plate among the reader's candidates with its look-alike letters made
// digits.
#pragma once

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "foundation/texture.h"
#include "platform/camera.h"
#include "platform/image_codec.h"

namespace zw::photo {

// Frames darker or brighter than these (mean of r, g and b over the kept
// part) are not sent.
inline constexpr double kDarkest = 30.0;
inline constexpr double kBrightest = 230.0;

struct TurnedFrame {
  Texture image;      // H wide, h high: source column k is row h - 1 - k, source row i is column i
  double brightness;  // (60 + sum of r + g + b) / (H * 3 * h); +infinity for an empty frame
};

// Keeps the first h = trunc(W * 0.7) columns of a W x H frame, turned a
// quarter turn anticlockwise, and measures their brightness in the same pass.
// The sum is kept exactly (a float total drifts on large frames).
TurnedFrame TurnLeftPart(const CameraFrame& frame);
// The same, keeping only the first `turned_width` columns of the turned
// image (the first source rows; clamped to 0..H) without a second copy. The
// brightness is still that of the whole kept part.
TurnedFrame TurnLeftPart(const CameraFrame& frame, int turned_width);

// The image of TurnLeftPart(frame, turned_width), turned a band of rows at a
// time as an encoder asks for them, so that the whole turned image is never
// stored; its brightness is TurnLeftPart's.
class TurnedRows : public RgbaRowSource {
 public:
  TurnedRows(const CameraFrame& frame, int turned_width);
  int Width() const { return kept_; }
  int Height() const { return turned_height_; }
  void FillRows(int first, int count, std::uint8_t* band) override;
  // TurnLeftPart's brightness; the part of the frame not yet turned is read
  // for it now.
  double Brightness();

 private:
  const CameraFrame frame_;
  int turned_height_ = 0;  // trunc(W * 0.7)
  int kept_ = 0;           // the turned width, clamped to 0..H
  int next_row_ = 0;       // the first turned row not yet filled
  std::uint64_t total_ = 0;
};

// The reader's answer read into one plate.
struct PlateChoice {
  enum class Kind {
    Plate,      // `plate` holds the chosen reading
    NoPlate,    // no reading with a score above 0
    Malformed,  // "images" is not a list of objects with lists of results,
                // or a reading's "plate" is no text or its "score" no number with a decimal point
  };
  Kind kind = Kind::NoPlate;
  std::string plate;
};
// The best all-digit reading (a 32-bit integer text), else the best other
// reading; a reading replaces its candidate only with a strictly greater
// score. Images without "results", and readings without "plate" or "score"
// (or null), are passed over.
PlateChoice ChoosePlate(const nlohmann::json& reply);

// A plate that is no integer with its look-alike letters made digits:
// B->8, o/O->0, i/I->1, Z/z->2, s/S->5, T->7.
std::string CleanLookAlikes(std::string plate);

}  // namespace zw::photo
