// Finds yellow, plate-shaped regions in a photo and straightens them.
#pragma once

#include <array>
#include <vector>

#include <opencv2/core.hpp>

namespace platereader {

// How strict the yellow colour test is. The relaxed one serves a second
// pass over dim, washed-out or colour-shifted photos. The strict one cut by
// the photo's edges finds a plate whose yellow runs into yellow paint around
// it (blur fades its border, but the border's edge still parts the two).
// The strict one split by shade parts a region of no plate's shape into its
// more and less saturated shades and its redder and greener hues: paint of
// a near yellow (tan in night light, orange) around the plate falls apart
// from it.
enum class ColourTolerance { kStrict, kRelaxed, kStrictCutByEdges, kStrictSplitByShade };

struct PlateRegion {
  // Corners in photo pixels, clockwise, the long sides first: corners[0] to
  // corners[1] is one long side, corners[2] to corners[3] the other. Which
  // long side is the top of the plate is not known yet (see BlueStripEnd).
  std::array<cv::Point2f, 4> corners;
  double shapeScore = 0;   // 0 to 1: how close to a plate's outline
  double colourScore = 0;  // 0 to 1: how much of the outline is plate yellow
};

// Regions best first. REQUIRES: `bgr` is 8-bit, 3-channel.
[[nodiscard]] std::vector<PlateRegion> FindPlateRegions(const cv::Mat& bgr, ColourTolerance tolerance);

// Plate-shaped outlines whatever their colour inside: quadrilaterals of a
// plate's proportions traced from the photo's edges (the plate's dark border
// against the yellow), kept when enough of the inside is yellow or washed-out
// yellow. Finds plates whose yellow runs into a yellow background, or that a
// glare patch cut in two. Best first.
[[nodiscard]] std::vector<PlateRegion> FindPlateOutlines(const cv::Mat& bgr);

// The yellow part of the plate straightened to `height` pixels high, with
// corners[0] at the top left. Orientation::kTurned puts corners[2] at the top
// left instead (the same region seen upside down).
enum class Orientation { kAsFound, kTurned };
[[nodiscard]] cv::Mat StraightenRegion(const cv::Mat& bgr, const PlateRegion& region,
                                       Orientation orientation, int height);

// The same with a margin around the region, as a share of its length along
// and across: a digit that the region's outline cut off (glare on the plate's
// end, a digit against the border) is still in the picture. The region
// itself stays `height` pixels high.
[[nodiscard]] cv::Mat StraightenWithMargin(const cv::Mat& bgr, const PlateRegion& region, Orientation orientation,
                                           int height, double along, double across);

// Plates carry a blue strip at their left end. Looks just beyond both short
// ends of the region: returns the orientation whose left end is blue, or
// nothing when neither or both ends are.
struct BlueStripEnd {
  bool found = false;
  Orientation orientation = Orientation::kAsFound;
};
[[nodiscard]] BlueStripEnd FindBlueStrip(const cv::Mat& bgr, const PlateRegion& region);

}  // namespace platereader
