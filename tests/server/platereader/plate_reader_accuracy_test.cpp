// Accuracy on the held-out photos of the generator (a seed the reader was
// never tuned on), overall and by the kind of hard photo: exact reads, wrong
// reads (another vehicle's plate), misses, and false reads on photos
// without a plate. Prints the table; the bench prints it for a larger set.
#include <gtest/gtest.h>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "accuracy_table.h"
#include "photo_generator.h"
#include "plate_reader.h"

namespace {

// Small enough for the whole suite under the sanitizers, large enough that
// every kind holds a few dozen plates.
constexpr int kHeldOutPhotos = 240;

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

// The best plate of a photo coded as the generator's tool writes it and
// decoded as the server does.
std::string BestPlateOfJpeg(platereader::PlateReader& reader, const cv::Mat& bgr) {
  std::vector<unsigned char> jpeg;
  EXPECT_TRUE(cv::imencode(".jpg", bgr, jpeg, {cv::IMWRITE_JPEG_QUALITY, 95}));
  return BestPlate(reader, cv::imdecode(jpeg, cv::IMREAD_COLOR));
}

double Share(int part, int whole) { return whole == 0 ? 0.0 : double(part) / whole; }

TEST(PlateReaderAccuracy, HeldOutPhotosByKind) {
  auto reader = MakeReader();
  ASSERT_TRUE(reader);
  plategen::AccuracyTable table;
  for (int i = 0; i < kHeldOutPhotos; ++i) {
    const plategen::GeneratedPhoto photo = plategen::GeneratePhoto(plategen::kHeldOutSeed, i, {});
    const std::string read = BestPlate(*reader, photo.bgr);
    table.Add(photo, read);
    if (!photo.plate.empty() && !read.empty() && read != photo.plate) {
      std::printf("photo %d: wrong read \"%s\" for %s\n", i, read.c_str(), photo.plate.c_str());
    }
  }
  std::printf("%s", table.Format("held-out photos (seed " + std::to_string(plategen::kHeldOutSeed) + ")").c_str());

  const plategen::ReadCounts& all = table.PlatePhotos();
  ASSERT_GT(table.NoPlatePhotos(), 0) << "the set should hold photos without a plate";
  for (const plategen::PhotoKind kind : plategen::kHardKinds) {
    EXPECT_GT(table.ForKind(kind).photos, 10) << plategen::KindName(kind) << " too rare to measure";
  }
  // A photo without a plate never gives one.
  EXPECT_EQ(table.FalseReads(), 0);
  // A wrong read charges another vehicle; a miss only makes the operator type.
  // The reader aims at 99 % exact with at most 0.5 % wrong; the floor on
  // exact reads leaves this smaller set a little room below that.
  EXPECT_LE(Share(all.wrong, all.photos), 0.005) << all.wrong << " wrong of " << all.photos;
  EXPECT_GE(Share(all.exact, all.photos), 0.97) << all.exact << " exact of " << all.photos;
}

// Photos of seeds the reader was never tuned on where every read of a digit
// once agreed on the wrong one: the reader returns the plate in the photo or
// nothing, never another vehicle's plate.
struct UnseenPhoto {
  const char* name;
  std::uint64_t seed;
  plategen::PhotoKind kind;
  std::uint64_t index;
  const char* plate;
};

class UnseenPhotoTest : public ::testing::TestWithParam<UnseenPhoto> {};

TEST_P(UnseenPhotoTest, ReadsThePlateOrNothing) {
  auto reader = MakeReader();
  ASSERT_TRUE(reader);
  plategen::PhotoOptions options;
  options.kind = GetParam().kind;
  options.plateShare = 1.0;
  const plategen::GeneratedPhoto photo = plategen::GeneratePhoto(GetParam().seed, GetParam().index, options);
  ASSERT_EQ(photo.plate, GetParam().plate);
  const std::string read = BestPlateOfJpeg(*reader, photo.bgr);
  EXPECT_TRUE(read.empty() || read == photo.plate) << "read " << read << " for " << photo.plate;
}

INSTANTIATE_TEST_SUITE_P(
    WrongOnce, UnseenPhotoTest,
    ::testing::Values(
        // busy background with a frame and screws, turned by three quarters
        UnseenPhoto{"BusyBackground6", 9090909, plategen::PhotoKind::kBusyBackground, 6, "51387460"},
        // dirt on a plate about 300 pixels wide: the last 6 read as a 4
        UnseenPhoto{"Dirt34", 9090909, plategen::PhotoKind::kDirt, 34, "50303216"},
        // night: the first digit against the strip read as a 9
        UnseenPhoto{"Night21", 9090909, plategen::PhotoKind::kNight, 21, "52072652"}),
    [](const ::testing::TestParamInfo<UnseenPhoto>& info) {
      return std::string(info.param.name);
    });

// Mixed photos where the digits' reads once agreed on a wrong plate: a
// digit cut in two by glare read as two, two digits both line reads gave
// wrongly, a 1 beside the border taken for a 4. The reader returns the
// plate in the photo or nothing.
struct OnceWrongPhoto {
  const char* name;
  std::uint64_t seed;
  std::uint64_t index;
  const char* plate;
};

class OnceWrongPhotoTest : public ::testing::TestWithParam<OnceWrongPhoto> {};

TEST_P(OnceWrongPhotoTest, ReadsThePlateOrNothing) {
  auto reader = MakeReader();
  ASSERT_TRUE(reader);
  plategen::PhotoOptions options;
  options.plateShare = 1.0;
  const plategen::GeneratedPhoto photo = plategen::GeneratePhoto(GetParam().seed, GetParam().index, options);
  ASSERT_EQ(photo.plate, GetParam().plate);
  const std::string read = BestPlateOfJpeg(*reader, photo.bgr);
  EXPECT_TRUE(read.empty() || read == photo.plate) << "read " << read << " for " << photo.plate;
}

INSTANTIATE_TEST_SUITE_P(
    Mixed, OnceWrongPhotoTest,
    ::testing::Values(
        // night and dirt: the last group read "224" for "295"
        OnceWrongPhoto{"NightDirt", 32, 234, "29395295"},
        // at an angle: the last 1 read as a 4 by most reads
        OnceWrongPhoto{"AngleLastOne", 36, 13, "37562971"},
        // glare and a frame: an 8 cut by glare read as "13"
        OnceWrongPhoto{"GlareCutEight", 38, 73, "84805787"}),
    [](const ::testing::TestParamInfo<OnceWrongPhoto>& info) { return std::string(info.param.name); });

// Photos where the grey plate thresholded anew lost or split a digit (night
// light, dirt, a small plate) while the ink read every digit: the reader
// still reads the plate, from the plate's shade thresholded darker.
struct LostDigitPhoto {
  const char* name;
  std::uint64_t seed;
  std::optional<plategen::PhotoKind> kind;
  std::uint64_t index;
  const char* plate;
};

class LostDigitPhotoTest : public ::testing::TestWithParam<LostDigitPhoto> {};

TEST_P(LostDigitPhotoTest, ReadsThePlate) {
  auto reader = MakeReader();
  ASSERT_TRUE(reader);
  plategen::PhotoOptions options;
  options.plateShare = 1.0;
  options.kind = GetParam().kind;
  const plategen::GeneratedPhoto photo = plategen::GeneratePhoto(GetParam().seed, GetParam().index, options);
  ASSERT_EQ(photo.plate, GetParam().plate);
  EXPECT_EQ(BestPlateOfJpeg(*reader, photo.bgr), photo.plate);
}

INSTANTIATE_TEST_SUITE_P(
    GreyLine, LostDigitPhotoTest,
    ::testing::Values(LostDigitPhoto{"Small", 13, plategen::PhotoKind::kSmall, 26, "56159473"},
                      LostDigitPhoto{"Night", 31, std::nullopt, 327, "57121584"},
                      LostDigitPhoto{"Dirt", 32, std::nullopt, 18, "31121663"}),
    [](const ::testing::TestParamInfo<LostDigitPhoto>& info) { return std::string(info.param.name); });

// The same upright plain photos, read as taken and turned by one, two and
// three quarter turns: each way up reads as well as the upright one.
class TurnedPhotoTest : public ::testing::TestWithParam<int> {};

TEST_P(TurnedPhotoTest, ReadsAsWellAsUpright) {
  auto reader = MakeReader();
  ASSERT_TRUE(reader);
  plategen::PhotoOptions options;
  options.allowTurns = false;
  options.plateShare = 1.0;
  options.kind = plategen::PhotoKind::kPlain;
  options.secondKindShare = 0;
  constexpr int kPhotos = 30;
  int upright = 0;
  int turned = 0;
  for (int i = 0; i < kPhotos; ++i) {
    const plategen::GeneratedPhoto photo = plategen::GeneratePhoto(plategen::kHeldOutSeed + 100, i, options);
    ASSERT_FALSE(photo.plate.empty());
    cv::Mat rotated;
    cv::rotate(photo.bgr, rotated, GetParam());
    upright += BestPlate(*reader, photo.bgr) == photo.plate;
    turned += BestPlate(*reader, rotated) == photo.plate;
  }
  EXPECT_GE(upright, kPhotos * 8 / 10);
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
