// Exact-plate accuracy over generated photos: plates of every size, angle,
// blur, noise, light and background the generator makes, some turned by a
// quarter or half turn, and photos without a plate, which must give nothing.
#include <gtest/gtest.h>

#include <opencv2/core.hpp>

#include <memory>
#include <string>

#include "photo_generator.h"
#include "plate_reader.h"

namespace {

constexpr std::uint64_t kSeed = 1;

std::unique_ptr<platereader::PlateReader> MakeReader() {
  std::string error;
  auto reader = platereader::PlateReader::Create(error);
  EXPECT_TRUE(reader) << error;
  return reader;
}

std::string BestPlate(platereader::PlateReader& reader, const cv::Mat& photo) {
  const auto candidates = reader.Read(photo);
  return candidates.empty() ? std::string() : candidates.front().plate;
}

TEST(PlateReaderAccuracy, ReadsAtLeast98PercentOf200GeneratedPhotosExactly) {
  auto reader = MakeReader();
  ASSERT_TRUE(reader);
  constexpr int kPhotos = 200;
  int right = 0;
  int withoutPlate = 0;
  for (int i = 0; i < kPhotos; ++i) {
    const plategen::GeneratedPhoto photo = plategen::GeneratePhoto(kSeed, i, {});
    const auto candidates = reader->Read(photo.bgr);
    if (photo.plate.empty()) {
      ++withoutPlate;
      // A photo without a plate must never offer one.
      EXPECT_TRUE(candidates.empty()) << "photo " << i << " holds no plate but gave " << candidates.front().plate;
      right += candidates.empty();
      continue;
    }
    const std::string best = candidates.empty() ? std::string() : candidates.front().plate;
    if (best == photo.plate) {
      ++right;
    } else {
      std::printf("photo %d: read \"%s\" for %s (%d quarter turns)\n", i, best.c_str(), photo.plate.c_str(),
                  photo.quarterTurns);
    }
  }
  EXPECT_GT(withoutPlate, 0) << "the set should hold photos without a plate";
  EXPECT_GE(right * 100, 98 * kPhotos) << right << " of " << kPhotos << " read exactly";
  std::printf("exact: %d of %d\n", right, kPhotos);
}

// The same upright photos, read as taken and turned by one, two and three
// quarter turns: each way up reads as well as the upright one.
class TurnedPhotoTest : public ::testing::TestWithParam<int> {};

TEST_P(TurnedPhotoTest, ReadsAsWellAsUpright) {
  auto reader = MakeReader();
  ASSERT_TRUE(reader);
  plategen::PhotoOptions options;
  options.allowTurns = false;
  options.plateShare = 1.0;
  constexpr int kPhotos = 30;
  int upright = 0;
  int turned = 0;
  for (int i = 0; i < kPhotos; ++i) {
    const plategen::GeneratedPhoto photo = plategen::GeneratePhoto(kSeed + 100, i, options);
    ASSERT_FALSE(photo.plate.empty());
    cv::Mat rotated;
    cv::rotate(photo.bgr, rotated, GetParam());
    upright += BestPlate(*reader, photo.bgr) == photo.plate;
    turned += BestPlate(*reader, rotated) == photo.plate;
  }
  EXPECT_GE(upright, kPhotos - 1);
  EXPECT_GE(turned, upright - 1) << "upright " << upright << ", turned " << turned << " of " << kPhotos;
}

INSTANTIATE_TEST_SUITE_P(Turns, TurnedPhotoTest,
                         ::testing::Values(cv::ROTATE_90_CLOCKWISE, cv::ROTATE_180, cv::ROTATE_90_COUNTERCLOCKWISE),
                         [](const ::testing::TestParamInfo<int>& info) {
                           switch (info.param) {
                             case cv::ROTATE_90_CLOCKWISE: return std::string("QuarterClockwise");
                             case cv::ROTATE_180: return std::string("Half");
                             default: return std::string("QuarterAnticlockwise");
                           }
                         });

}  // namespace
