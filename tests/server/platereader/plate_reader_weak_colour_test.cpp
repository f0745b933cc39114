// The reader on photos whose yellow is too weak to find the plate by (white
// light, glare over the whole plate, shade): the plate is found by its row
// of characters and read; photos without a plate, as dull, still give none.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "photo_generator.h"
#include "plate_reader.h"
#include "plate_regions.h"

namespace {

std::unique_ptr<platereader::PlateReader> MakeReader() {
  std::string error;
  auto reader = platereader::PlateReader::Create(error);
  EXPECT_TRUE(reader) << error;
  return reader;
}

plategen::PhotoOptions WeakColour(double plateShare) {
  plategen::PhotoOptions options;
  options.kind = plategen::PhotoKind::kWeakColour;
  options.plateShare = plateShare;
  return options;
}

struct WeakPhoto {
  const char* name;
  std::uint64_t index;
  const char* plate;
};

constexpr std::uint64_t kSeed = 4711;

class WeakColourPhotoTest : public ::testing::TestWithParam<WeakPhoto> {};

TEST_P(WeakColourPhotoTest, ReadsThePlate) {
  const plategen::GeneratedPhoto photo = plategen::GeneratePhoto(kSeed, GetParam().index, WeakColour(1.0));
  ASSERT_EQ(photo.plate, GetParam().plate);
  // The photo holds the fault: by its colour, no region is plate-like.
  EXPECT_TRUE(platereader::FindPlateRegions(photo.bgr, platereader::ColourTolerance::kStrict).empty());
  EXPECT_TRUE(platereader::FindPlateRegions(photo.bgr, platereader::ColourTolerance::kRelaxed).empty());
  EXPECT_TRUE(platereader::FindPlateOutlines(photo.bgr).empty());
  auto reader = MakeReader();
  ASSERT_TRUE(reader);
  const auto candidates = reader->Read(photo.bgr);
  ASSERT_FALSE(candidates.empty());
  EXPECT_EQ(candidates.front().plate, photo.plate);
}

INSTANTIATE_TEST_SUITE_P(
    Photos, WeakColourPhotoTest,
    ::testing::Values(WeakPhoto{"SevenDigits", 3, "9142203"},
                      WeakPhoto{"EightDigitsUpsideDown", 1, "67452400"},
                      WeakPhoto{"TurnedByAQuarter", 5, "73342737"},
                      WeakPhoto{"TurnedByThreeQuarters", 26, "66959656"},
                      WeakPhoto{"EdgeDigits", 9, "63170761"},
                      WeakPhoto{"Small", 11, "4691397"},
                      WeakPhoto{"SmallTurned", 12, "59871464"},
                      WeakPhoto{"AtNight", 21, "76380154"}),
    [](const ::testing::TestParamInfo<WeakPhoto>& info) { return std::string(info.param.name); });

// Dull grey plates under a fine grain of sensor noise: the row of
// characters is found, but the grain frays the digits' ink until reads of
// them disagree, and nothing was read.
struct GrainyPhoto {
  const char* name;
  std::uint64_t seed;
  std::uint64_t index;
  const char* plate;
};

class GrainyGreyPhotoTest : public ::testing::TestWithParam<GrainyPhoto> {};

TEST_P(GrainyGreyPhotoTest, ReadsThePlate) {
  const GrainyPhoto& expected = GetParam();
  const plategen::GeneratedPhoto photo = plategen::GeneratePhoto(expected.seed, expected.index, WeakColour(1.0));
  ASSERT_EQ(photo.plate, expected.plate);
  auto reader = MakeReader();
  ASSERT_TRUE(reader);
  const auto candidates = reader->Read(photo.bgr);
  ASSERT_FALSE(candidates.empty());
  EXPECT_EQ(candidates.front().plate, photo.plate);
}

INSTANTIATE_TEST_SUITE_P(
    Photos, GrainyGreyPhotoTest,
    ::testing::Values(GrainyPhoto{"EightDigitsInShade", 600, 12, "17165776"},
                      GrainyPhoto{"SevenDigitsOnBusyGround", 600, 13, "1273747"},
                      GrainyPhoto{"SevenDigits", 602, 15, "5940805"}),
    [](const ::testing::TestParamInfo<GrainyPhoto>& info) { return std::string(info.param.name); });

// Dull photos without a plate (car fronts with grilles and lamps, roads,
// clutter with printed text) give no candidate.
TEST(WeakColourPhotos, WithoutAPlateGiveNoCandidate) {
  auto reader = MakeReader();
  ASSERT_TRUE(reader);
  for (std::uint64_t i = 0; i < 30; ++i) {
    const plategen::GeneratedPhoto photo = plategen::GeneratePhoto(kSeed + 1, i, WeakColour(0.0));
    ASSERT_TRUE(photo.plate.empty());
    const auto candidates = reader->Read(photo.bgr);
    EXPECT_TRUE(candidates.empty()) << "photo " << i << " read " << candidates.front().plate;
  }
}

}  // namespace
