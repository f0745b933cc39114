// Reads licence plates from photos: yellow plate-shaped regions found with
// OpenCV, digits read with Tesseract, every candidate scored from both.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

namespace platereader {

struct PlateCandidate {
  std::string plate;  // digits (and letters for alphanumeric plates) as read
  double score = 0;   // 0 to 1, higher is more certain
  bool printedLayout = false;  // read with the dashes where plates print them
};

class PlateReader {
 public:
  virtual ~PlateReader() = default;

  // Makes a reader with its own Tesseract instance. One reader serves one
  // thread at a time; a server keeps one per worker.
  // On failure returns nullptr and puts a readable reason into `error`.
  static std::unique_ptr<PlateReader> Create(std::string& error);

  // Candidates best first; empty when the photo holds no readable plate.
  // REQUIRES: `bgr` is an 8-bit, 3-channel BGR image (as cv::imdecode gives).
  // A photo turned by a quarter or a half turn is read like an upright one.
  virtual std::vector<PlateCandidate> Read(const cv::Mat& bgr) = 0;
};

}  // namespace platereader
