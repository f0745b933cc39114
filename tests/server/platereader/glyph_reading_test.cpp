// A doubtful digit is settled by rereads at other scales and thresholds
// only when they plainly agree; any real dispute leaves the plate unread.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "glyph_reading.h"

namespace platereader {
namespace {

constexpr char _ = kNoDigit;

struct SettleCase {
  const char* name;
  FirstReads first;  // line, second line, ink alone, grey alone
  Rereads again;     // third line, darker shade, lighter shade, smaller ink
  std::optional<char> settled;
};

class SettleByRereadsTest : public ::testing::TestWithParam<SettleCase> {};

TEST_P(SettleByRereadsTest, SettlesOnlyPlainAgreement) {
  EXPECT_EQ(SettleByRereads(GetParam().first, GetParam().again), GetParam().settled);
}

INSTANTIATE_TEST_SUITE_P(
    Votes, SettleByRereadsTest,
    ::testing::Values(
        // glare washes the grey line's glyph out: every other read says 0
        SettleCase{"GreyLineAloneDissents", {'0', '3', '0', _}, {'0', '0', _, '0'}, '0'},
        SettleCase{"FirstLineAloneDissents", {'9', '5', '5', '5'}, {'5', '5', '5', '5'}, '5'},
        // two reads against it: doubt stays
        SettleCase{"TwoDissent", {'0', '9', '0', '9'}, {'0', '0', '0', '0'}, std::nullopt},
        // too few reads for it
        SettleCase{"TooFewVotes", {'6', '8', _, _}, {'6', _, _, '6'}, std::nullopt},
        // the glyph reads agree, but no line read gives the digit
        SettleCase{"NoLineRead", {'3', _, '9', '9'}, {_, '9', '9', '9'}, std::nullopt},
        // a 1 whose flag a stain lengthened reads as a 7 nearly everywhere
        SettleCase{"OneAgainstSeven", {'7', '1', '7', '7'}, {_, '7', '7', '7'}, std::nullopt},
        SettleCase{"SevenAgainstOne", {'1', '7', '1', '1'}, {'1', '1', '1', '1'}, std::nullopt},
        // a 1 against the border: what is left of the border makes it a 4
        SettleCase{"OneAgainstFour", {'4', '1', _, '4'}, {'4', '4', _, _}, std::nullopt}),
    [](const ::testing::TestParamInfo<SettleCase>& info) { return std::string(info.param.name); });

struct EndCase {
  const char* name;
  char digit;
  std::array<char, 2> alone;  // ink alone, grey alone
  Rereads again;
  bool borneOut;
};

class BorneOutByRereadsTest : public ::testing::TestWithParam<EndCase> {};

TEST_P(BorneOutByRereadsTest, BearsOutOnlyPlainAgreement) {
  EXPECT_EQ(BorneOutByRereads(GetParam().digit, GetParam().alone, GetParam().again), GetParam().borneOut);
}

INSTANTIATE_TEST_SUITE_P(
    EndDigits, BorneOutByRereadsTest,
    ::testing::Values(
        // a 1 against the strip: its grey box holds some of the strip's blue
        EndCase{"GreyAloneHoldsTheStrip", '1', {'1', '4'}, {'1', '1', '1', '1'}, true},
        EndCase{"NeitherAloneReads", '9', {_, _}, {'9', '9', _, '9'}, true},
        EndCase{"BothAloneDissent", '5', {'9', '9'}, {'5', '5', '5', '5'}, false},
        EndCase{"ARereadDissents", '6', {'6', _}, {'6', '4', '6', '6'}, false},
        EndCase{"TooFewRereads", '6', {_, _}, {_, '6', _, '6'}, false},
        EndCase{"OneAgainstSeven", '7', {'1', '7'}, {'7', '7', '7', '7'}, false},
        EndCase{"FourReadAloneAsOne", '4', {'1', '4'}, {'4', '4', '4', '4'}, false}),
    [](const ::testing::TestParamInfo<EndCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace platereader
