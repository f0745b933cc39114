// Finds plates by their shape and their characters, whatever their colour:
// a row of 7 or 8 dark, character-like shapes of one height, evenly spaced,
// on a bright, even ground of a plate's proportions. Serves the photos whose
// yellow is too weak for the colour passes (white light, glare over the
// whole plate, shade, a grey photo).
#pragma once

#include <vector>

#include "plate_regions.h"

namespace platereader {

// Regions best first, each around one row of characters with the plate's
// margins above and below it; nothing when no row looks like a plate's.
// Which end of a row is the plate's left is not known (see FindBlueStrip).
[[nodiscard]] std::vector<PlateRegion> FindPlatesByCharacters(const cv::Mat& bgr);

}  // namespace platereader
