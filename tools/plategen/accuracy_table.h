// Tallies what a plate reader made of generated photos, overall and by the
// kind of photo: exact reads, wrong reads (a plate returned that is not the
// one in the photo), misses (nothing returned), and false reads on photos
// without a plate. Wrong reads are counted apart from misses: a wrong read
// charges another vehicle, a miss only makes the operator type the plate.
#pragma once

#include <array>
#include <string>

#include "photo_generator.h"

namespace plategen {

struct ReadCounts {
  int photos = 0;
  int exact = 0;
  int wrong = 0;
  int missed = 0;
};

class AccuracyTable {
 public:
  // `read` is the best candidate's plate, empty when the reader returned none.
  void Add(const GeneratedPhoto& photo, const std::string& read);

  [[nodiscard]] const ReadCounts& PlatePhotos() const { return all_; }
  [[nodiscard]] const ReadCounts& ForKind(PhotoKind kind) const;
  [[nodiscard]] int NoPlatePhotos() const { return noPlate_; }
  [[nodiscard]] int FalseReads() const { return falseReads_; }

  // A text table: one line for all plate photos, one per kind (a photo of
  // two kinds counts in both), one for the photos without a plate.
  [[nodiscard]] std::string Format(const std::string& title) const;

 private:
  ReadCounts all_;
  ReadCounts plain_;
  std::array<ReadCounts, kHardKinds.size()> byKind_{};
  int noPlate_ = 0;
  int falseReads_ = 0;
};

}  // namespace plategen
