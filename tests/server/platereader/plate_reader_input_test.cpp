// What the plate reader must survive: empty, tiny, huge, odd pixel formats,
// pictures with nothing plate-like, and the shape of what it answers.
#include <gtest/gtest.h>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <memory>
#include <set>
#include <string>

#include "photo_generator.h"
#include "plate_reader.h"

namespace {

// Feeds the reader pictures it should refuse, formats it should accept and generated photos whose
// answers must keep a fixed shape. Each test gets a reader of its own from SetUp, and a failed
// creation ends the test there, so the bodies use reader_ without checking it. Apart from the last
// test, which looks for state carried from one photo to the next, each call to Read stands on its
// own.
class PlateReaderInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    reader_ = platereader::PlateReader::Create(error);
    ASSERT_TRUE(reader_) << error;
  }
  std::unique_ptr<platereader::PlateReader> reader_;
};

// The seed is fixed, so each run sees the same noise. The upper bound is exclusive, which gives
// values from 0 to 254.
cv::Mat Noise(cv::Size size, int type) {
  cv::Mat image(size, type);
  cv::RNG rng(7);
  rng.fill(image, cv::RNG::UNIFORM, cv::Scalar::all(0), cv::Scalar::all(255));
  return image;
}

struct OddInput {
  const char* name;
  cv::Mat image;
};

TEST_F(PlateReaderInputTest, OddInputGivesNoCandidate) {
  // A cv::Mat takes rows first and a cv::Size takes width first, so Mat(720, 1280) and
  // Noise({1280, 720}) have the same shape. The last three entries have an ordinary size but a
  // depth or channel count that must lead to an empty answer and not to an exception.
  const OddInput inputs[] = {
      {"empty", cv::Mat()},
      {"one pixel", cv::Mat(1, 1, CV_8UC3, cv::Scalar(0, 200, 250))},
      {"a thin line", cv::Mat(1, 2000, CV_8UC3, cv::Scalar(0, 200, 250))},
      {"tiny", Noise({9, 7}, CV_8UC3)},
      {"all plate yellow", cv::Mat(720, 1280, CV_8UC3, cv::Scalar(20, 205, 250))},
      {"black", cv::Mat(720, 1280, CV_8UC3, cv::Scalar::all(0))},
      {"noise", Noise({1280, 720}, CV_8UC3)},
      {"4096 square of noise", Noise({4096, 4096}, CV_8UC3)},
      {"16-bit", cv::Mat(100, 100, CV_16UC3, cv::Scalar::all(30000))},
      {"two channels", cv::Mat(100, 100, CV_8UC2, cv::Scalar::all(100))},
      {"float", cv::Mat(100, 100, CV_32FC3, cv::Scalar::all(0.5))},
  };
  for (const OddInput& input : inputs) {
    const auto candidates = reader_->Read(input.image);
    EXPECT_TRUE(candidates.empty()) << input.name << " gave " << candidates.front().plate;
  }
}

TEST_F(PlateReaderInputTest, GreyAndFourChannelPhotosAreReadToo) {
  plategen::PhotoOptions options;
  options.allowTurns = false;
  options.plateShare = 1.0;
  options.plate = "1234567";
  options.kind = plategen::PhotoKind::kPlain;
  options.secondKindShare = 0;
  // A photo whose plate reads in colour; grey loses the yellow, so only the
  // four-channel copy must read.
  const plategen::GeneratedPhoto photo = plategen::GeneratePhoto(3, 0, options);
  const auto colour = reader_->Read(photo.bgr);
  ASSERT_FALSE(colour.empty());
  // The colour read is a precondition: without it, a failure on the four-channel copy would say
  // nothing about the conversion.
  ASSERT_EQ(colour.front().plate, "1234567");
  cv::Mat bgra, grey;
  cv::cvtColor(photo.bgr, bgra, cv::COLOR_BGR2BGRA);
  cv::cvtColor(photo.bgr, grey, cv::COLOR_BGR2GRAY);
  const auto four = reader_->Read(bgra);
  ASSERT_FALSE(four.empty());
  EXPECT_EQ(four.front().plate, "1234567");
  // An empty answer passes, since the loop then has nothing to check.
  for (const auto& c : reader_->Read(grey)) EXPECT_GE(c.plate.size(), 5u);  // no crash, no garbage
}

TEST_F(PlateReaderInputTest, CandidatesAreDistinctDigitsScoredBestFirst) {
  plategen::PhotoOptions options;
  options.allowTurns = false;
  options.plateShare = 1.0;
  for (int i = 0; i < 10; ++i) {
    const auto candidates = reader_->Read(plategen::GeneratePhoto(5, i, options).bgr);
    // Starting at 1.0 bounds the first score as well; after that each score may equal the one
    // before it but not exceed it.
    double previous = 1.0;
    std::set<std::string> seen;
    for (const auto& c : candidates) {
      EXPECT_GE(c.plate.size(), 5u);
      EXPECT_LE(c.plate.size(), 8u);
      EXPECT_EQ(c.plate.find_first_not_of("0123456789"), std::string::npos) << c.plate;
      EXPECT_GE(c.score, 0.0);
      EXPECT_LE(c.score, previous);
      // insert reports false in its second member when the plate was already in the set.
      EXPECT_TRUE(seen.insert(c.plate).second) << c.plate << " twice";
      previous = c.score;
    }
  }
}

TEST_F(PlateReaderInputTest, OneReaderReadsManyPhotosTheSameWay) {
  plategen::PhotoOptions options;
  options.plateShare = 1.0;
  const cv::Mat photo = plategen::GeneratePhoto(9, 4, options).bgr;
  const auto first = reader_->Read(photo);
  // Three other photos are read in between, so anything the reader kept from them would show up in
  // the second read of the first photo.
  for (int i = 0; i < 3; ++i) reader_->Read(plategen::GeneratePhoto(9, 10 + i, options).bgr);
  const auto again = reader_->Read(photo);
  // The sizes must match before the loop indexes both lists by the same position.
  ASSERT_EQ(first.size(), again.size());
  for (std::size_t i = 0; i < first.size(); ++i) {
    EXPECT_EQ(first[i].plate, again[i].plate);
    EXPECT_DOUBLE_EQ(first[i].score, again[i].score);
  }
}

}  // namespace
