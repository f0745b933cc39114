// From what Tesseract read to scored candidates.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "candidate_scoring.h"

namespace platereader {
namespace {

// Follows a reading from its text to the decision about it. DigitsOf and HasPlateLayout judge the
// text alone, ScoreCandidate joins it with a region and its confidences into an optional
// candidate, and MergeCandidates and DecideCandidates work on lists of such candidates. The region
// here is the same good one for each reading, so differences in the outcome come from the reading
// itself.
PlateRegion GoodRegion() {
  PlateRegion region;
  region.shapeScore = 0.9;
  region.colourScore = 0.9;
  return region;
}

TEST(CandidateScoring, DigitsOfDropsEverythingElse) {
  EXPECT_EQ(DigitsOf("12-345-67"), "1234567");
  EXPECT_EQ(DigitsOf(" a-b "), "");
  // The literal is split because a hex escape takes as many hex digits as follow it, so the 9
  // would become part of the second escape. The two bytes lie outside ASCII and are negative where
  // char is signed, which a digit test must cope with.
  EXPECT_EQ(DigitsOf("\xff\xfe" "9"), "9");
}

TEST(CandidateScoring, OnlyThePrintedLayoutsCount) {
  EXPECT_TRUE(HasPlateLayout("12-345-67"));
  EXPECT_TRUE(HasPlateLayout("123-45-678"));
  // Each text is a near miss: no dashes, seven digits grouped 3-3-1, eight digits grouped 2-3-3, a
  // leading dash, a letter in a group, and nothing at all.
  for (const char* text : {"1234567", "123-456-7", "12-345-678", "-12-345-67", "12-34a-67", ""})
    EXPECT_FALSE(HasPlateLayout(text)) << text;
}

// One reading and its expected fate; mean and least are handed on as the confidences of the
// OcrReading, on a scale from 0 to 1.
struct ReadingCase {
  const char* text;
  double mean;
  double least;
  bool kept;
};

class ScoreCandidateTest : public ::testing::TestWithParam<ReadingCase> {};

TEST_P(ScoreCandidateTest, KeepsOnlyPlausiblePlates) {
  const ReadingCase& c = GetParam();
  const auto candidate = ScoreCandidate(GoodRegion(), OcrReading{c.text, c.mean, c.least});
  // The fatal check comes first, so that below this point an empty optional can only be a
  // rejection the row expects.
  ASSERT_EQ(candidate.has_value(), c.kept);
  if (!candidate) return;
  EXPECT_EQ(candidate->plate, DigitsOf(c.text));
  EXPECT_GE(candidate->score, 0.0);
  EXPECT_LE(candidate->score, 1.0);
  EXPECT_EQ(candidate->printedLayout, HasPlateLayout(c.text));
}

// The short and long rows carry a confidence of up to 0.99, so their length must be what rejects
// them. The row with 0.3 and 0.1 has a correct layout, so there the confidence must do it.
INSTANTIATE_TEST_SUITE_P(
    Readings, ScoreCandidateTest,
    ::testing::Values(ReadingCase{"12-345-67", 0.95, 0.9, true}, ReadingCase{"123-45-678", 0.95, 0.9, true},
                      // Plates hold 7 or 8 digits: a shorter read lost digits
                      // and would look up another vehicle.
                      ReadingCase{"12345", 0.9, 0.8, false}, ReadingCase{"123456", 0.99, 0.99, false},
                      ReadingCase{"1234", 0.99, 0.99, false},
                      ReadingCase{"123456789", 0.99, 0.99, false}, ReadingCase{"12-345-67", 0.3, 0.1, false},
                      ReadingCase{"", 0.0, 0.0, false}),
    [](const ::testing::TestParamInfo<ReadingCase>& info) {
      std::string name;
      // Test names may not hold a dash. The mean is added because "12-345-67" occurs twice, giving
      // Text12_345_67Mean95 and Text12_345_67Mean30.
      for (char ch : std::string(info.param.text)) name += ch == '-' ? '_' : ch;
      return "Text" + name + "Mean" + std::to_string(static_cast<int>(info.param.mean * 100));
    });

TEST(CandidateScoring, FullPlatesInTheirLayoutScoreAboveBareOnesAndShortOnesAreDropped) {
  const OcrReading laid{"12-345-67", 0.9, 0.8};
  const OcrReading bare{"1234567", 0.9, 0.8};
  const OcrReading shortened{"12-345", 0.9, 0.8};
  const double laidScore = ScoreCandidate(GoodRegion(), laid)->score;
  // Both readings have the same digits, region and confidences, so the dashes alone must lift the
  // score.
  EXPECT_GT(laidScore, ScoreCandidate(GoodRegion(), bare)->score);
  EXPECT_FALSE(ScoreCandidate(GoodRegion(), shortened).has_value());
}

struct DecisionCase {
  const char* name;
  std::vector<PlateCandidate> candidates;
  const char* returned;  // empty: nothing returned
};

class DecideCandidatesTest : public ::testing::TestWithParam<DecisionCase> {};

TEST_P(DecideCandidatesTest, ReturnsOneSurePlateOrNothing) {
  const DecisionCase& c = GetParam();
  const auto decided = DecideCandidates(c.candidates);
  if (std::string(c.returned).empty()) {
    // The streamed part is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(decided.empty()) << decided.front().plate;
    return;
  }
  ASSERT_EQ(decided.size(), 1u);
  EXPECT_EQ(decided.front().plate, c.returned);
  // Together with the rows this bounds the constant: 0.9 has to reach it, while a lone 0.5 must be
  // turned down.
  EXPECT_GE(decided.front().score, kMinReturnedScore);
}

INSTANTIATE_TEST_SUITE_P(
    Decisions, DecideCandidatesTest,
    ::testing::Values(
        DecisionCase{"Nothing", {}, ""},
        DecisionCase{"OneSure", {{"1234567", 0.9, true}}, "1234567"},
        DecisionCase{"OneUnsure", {{"1234567", 0.5, true}}, ""},
        DecisionCase{"SamePlateTwice", {{"1234567", 0.9, true}, {"1234567", 0.8, true}}, "1234567"},
        // Two regions, or both ways up, read different plates as surely:
        // neither is certain.
        DecisionCase{"TwoPlatesAsSure", {{"1234567", 0.9, true}, {"1234561", 0.85, true}}, ""},
        DecisionCase{"AWeakDissent", {{"1234567", 0.95, true}, {"7654321", 0.2, false}}, "1234567"}),
    [](const ::testing::TestParamInfo<DecisionCase>& info) { return std::string(info.param.name); });

// Plate 1111111 comes in at 0.4 and again at 0.7. The better entry replaces the weaker one before
// the order is settled, which puts it ahead of 3333333 at 0.5; had the first entry been kept, it
// would come last.
TEST(CandidateScoring, MergeKeepsTheBestOfEachPlateBestFirst) {
  const auto merged = MergeCandidates({{"1111111", 0.4, false},
                                       {"2222222", 0.9, true},
                                       {"1111111", 0.7, true},
                                       {"3333333", 0.5, false}});
  ASSERT_EQ(merged.size(), 3u);
  EXPECT_EQ(merged[0].plate, "2222222");
  EXPECT_EQ(merged[1].plate, "1111111");
  EXPECT_DOUBLE_EQ(merged[1].score, 0.7);
  // The layout flag must come from the entry with the winning score: the 0.4 entry had it false.
  EXPECT_TRUE(merged[1].printedLayout);
  EXPECT_EQ(merged[2].plate, "3333333");
  EXPECT_TRUE(MergeCandidates({}).empty());
}

}  // namespace
}  // namespace platereader
