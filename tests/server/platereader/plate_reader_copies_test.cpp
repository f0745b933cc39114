// Photos of seeds the reader was never tuned on, and copies of them as
// people send them (scaled, cropped, turned, saved at a low quality,
// mirrored), where a 1, 6 or 7 once read as a 7, 4 or 1, an 8 or 3 as a 6
// or 9, as surely as the digits read right. The reader returns the plate in
// the photo or nothing; a mirrored plate is no plate.
#include <gtest/gtest.h>

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "photo_generator.h"
#include "plate_reader.h"

namespace {

enum class Copy { kAsSent, kScale40, kScale200, kScale300, kCrop84, kRotate12, kHalfTurn, kQuality10, kQuality25, kMirror };

struct CopiedPhoto {
  const char* name;
  std::uint64_t seed;
  std::optional<plategen::PhotoKind> kind;
  double plateShare;
  std::uint64_t index;
  const char* plate;
  Copy copy;
};

std::vector<unsigned char> Jpeg(const cv::Mat& bgr, int quality) {
  std::vector<unsigned char> jpeg;
  EXPECT_TRUE(cv::imencode(".jpg", bgr, jpeg, {cv::IMWRITE_JPEG_QUALITY, quality}));
  return jpeg;
}

// The photo as the generator's tool writes it, then copied as `copy` says
// and written again as a JPEG, as the server would receive it.
cv::Mat MakeCopy(const cv::Mat& generated, Copy copy) {
  const cv::Mat photo = cv::imdecode(Jpeg(generated, 95), cv::IMREAD_COLOR);
  cv::Mat copied;
  int quality = 92;
  switch (copy) {
    case Copy::kAsSent: return photo;
    case Copy::kScale40: cv::resize(photo, copied, {}, 0.4, 0.4, cv::INTER_AREA); break;
    case Copy::kScale200: cv::resize(photo, copied, {}, 2.0, 2.0, cv::INTER_CUBIC); quality = 85; break;
    case Copy::kScale300: cv::resize(photo, copied, {}, 3.0, 3.0, cv::INTER_CUBIC); quality = 80; break;
    case Copy::kCrop84: {
      const cv::Size size(photo.cols * 84 / 100, photo.rows * 84 / 100);
      copied = photo(cv::Rect((photo.cols - size.width) / 2, (photo.rows - size.height) / 2, size.width, size.height));
      break;
    }
    case Copy::kRotate12: {
      // Turned 12 degrees anticlockwise on a canvas large enough for all of it.
      const cv::Point2f centre(photo.cols / 2.0F, photo.rows / 2.0F);
      cv::Mat turn = cv::getRotationMatrix2D(centre, 12, 1.0);
      const cv::Rect bounds = cv::RotatedRect(centre, photo.size(), 12).boundingRect();
      turn.at<double>(0, 2) += bounds.width / 2.0 - centre.x;
      turn.at<double>(1, 2) += bounds.height / 2.0 - centre.y;
      cv::warpAffine(photo, copied, turn, bounds.size(), cv::INTER_LINEAR, cv::BORDER_CONSTANT, cv::Scalar::all(255));
      break;
    }
    case Copy::kHalfTurn: cv::rotate(photo, copied, cv::ROTATE_180); break;
    case Copy::kQuality10: copied = photo; quality = 10; break;
    case Copy::kQuality25: copied = photo; quality = 25; break;
    case Copy::kMirror: cv::flip(photo, copied, 1); break;
  }
  return cv::imdecode(Jpeg(copied, quality), cv::IMREAD_COLOR);
}

class CopiedPhotoTest : public ::testing::TestWithParam<CopiedPhoto> {};

TEST_P(CopiedPhotoTest, ReadsThePlateOrNothing) {
  std::string error;
  auto reader = platereader::PlateReader::Create(error);
  ASSERT_TRUE(reader) << error;
  const CopiedPhoto& param = GetParam();
  plategen::PhotoOptions options;
  options.kind = param.kind;
  options.plateShare = param.plateShare;
  const plategen::GeneratedPhoto photo = plategen::GeneratePhoto(param.seed, param.index, options);
  ASSERT_EQ(photo.plate, param.plate);
  const auto candidates = reader->Read(MakeCopy(photo.bgr, param.copy));
  const std::string read = candidates.empty() ? std::string() : candidates.front().plate;
  if (param.copy == Copy::kMirror) {
    EXPECT_EQ(read, "") << "a mirrored plate read as " << read;
  } else {
    EXPECT_TRUE(read.empty() || read == photo.plate) << "read " << read << " for " << photo.plate;
  }
}

using plategen::PhotoKind;
constexpr double kToolShare = 0.85;  // the generator tool's own share of photos with a plate

INSTANTIATE_TEST_SUITE_P(
    OnceWrong, CopiedPhotoTest,
    ::testing::Values(
        // the first 8 read as a 6
        CopiedPhoto{"BusyBackground120", 910897598, PhotoKind::kBusyBackground, kToolShare, 120, "8270866", Copy::kAsSent},
        CopiedPhoto{"Glare142", 910897598, PhotoKind::kGlare, kToolShare, 142, "83425901", Copy::kAsSent},
        // a 5 read as a 9
        CopiedPhoto{"Night146", 910897598, PhotoKind::kNight, kToolShare, 146, "35445709", Copy::kAsSent},
        // a 6 read as a 4
        CopiedPhoto{"Dirt5", 777974959, PhotoKind::kDirt, kToolShare, 5, "82114563", Copy::kAsSent},
        // upside down: the 7 read as a 1
        CopiedPhoto{"Angle133", 3763281774, PhotoKind::kAngle, kToolShare, 133, "7803662", Copy::kAsSent},
        // a 1 read as a 7
        CopiedPhoto{"Mixed118", 468993386, std::nullopt, 1.0, 118, "2025156", Copy::kAsSent},
        // the last 1 read as a 4 in every copy
        CopiedPhoto{"Mixed79Scale40", 2165029036, std::nullopt, 1.0, 79, "5048012", Copy::kScale40},
        CopiedPhoto{"Mixed79Scale200", 2165029036, std::nullopt, 1.0, 79, "5048012", Copy::kScale200},
        CopiedPhoto{"Mixed79Scale300", 2165029036, std::nullopt, 1.0, 79, "5048012", Copy::kScale300},
        CopiedPhoto{"Mixed79Crop", 2165029036, std::nullopt, 1.0, 79, "5048012", Copy::kCrop84},
        CopiedPhoto{"Mixed79Rotate12", 2165029036, std::nullopt, 1.0, 79, "5048012", Copy::kRotate12},
        CopiedPhoto{"Mixed79HalfTurn", 2165029036, std::nullopt, 1.0, 79, "5048012", Copy::kHalfTurn},
        CopiedPhoto{"Mixed79Quality10", 2165029036, std::nullopt, 1.0, 79, "5048012", Copy::kQuality10},
        // the last 9 read as a 3
        CopiedPhoto{"Mixed48Crop", 2165029036, std::nullopt, 1.0, 48, "63974389", Copy::kCrop84},
        // a 1 read as a 7
        CopiedPhoto{"Mixed112Quality25", 2165029036, std::nullopt, 1.0, 112, "8242105", Copy::kQuality25},
        CopiedPhoto{"Mixed36Mirror", 2165029036, std::nullopt, 1.0, 36, "18729028", Copy::kMirror}),
    [](const ::testing::TestParamInfo<CopiedPhoto>& info) { return std::string(info.param.name); });

// Copies made by another program than this test's (its own scaling and
// JPEG coder), which the copies above do not make the same way: kept as
// the files that once read as another plate.
struct SentFile {
  const char* name;
  const char* file;
  const char* plate;
};

class SentFileTest : public ::testing::TestWithParam<SentFile> {};

TEST_P(SentFileTest, ReadsThePlateOrNothing) {
  std::string error;
  auto reader = platereader::PlateReader::Create(error);
  ASSERT_TRUE(reader) << error;
  const cv::Mat photo = cv::imread(std::string(ZELVORA_PLATE_PHOTOS) + "/" + GetParam().file, cv::IMREAD_COLOR);
  ASSERT_FALSE(photo.empty()) << GetParam().file;
  const auto candidates = reader->Read(photo);
  const std::string read = candidates.empty() ? std::string() : candidates.front().plate;
  EXPECT_TRUE(read.empty() || read == GetParam().plate) << "read " << read << " for " << GetParam().plate;
}

INSTANTIATE_TEST_SUITE_P(
    OnceWrong, SentFileTest,
    ::testing::Values(
        // seed 2165029036, photo 112 of mixed kinds, saved at quality 25: a 1 read as a 7
        SentFile{"Mixed112Quality25", "mixed112_quality25.jpg", "8242105"},
        // seed 2165029036, photo 79 of mixed kinds, scaled to 40 %: the last 1 read as a 4
        SentFile{"Mixed79Scale40", "mixed79_scale40.jpg", "5048012"}),
    [](const ::testing::TestParamInfo<SentFile>& info) { return std::string(info.param.name); });

}  // namespace
