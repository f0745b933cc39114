// Finds plates by their shape and their characters, whatever their colour:
// a row of 7 or 8 dark, character-like shapes of one height, evenly spaced,
// on a bright, even ground of a plate's proportions. Serves the photos whose
// yellow is too weak for the colour passes (white light, glare over the
// whole plate, shade, a grey photo).
#pragma once

#include <cstddef>
#include <vector>

#include "plate_regions.h"

namespace platereader {

// A region around one row of characters with the plate's margins above and
// below it. Which end is the plate's left is not known (see FindBlueStrip).
struct CharacterRow {
  PlateRegion region;
  // The characters found in the row, each apart from the others and from
  // the plate's border.
  std::size_t characters = 0;
};

// Rows best first; nothing when no row looks like a plate's.
[[nodiscard]] std::vector<CharacterRow> FindPlatesByCharacters(const cv::Mat& bgr);

}  // namespace platereader
