// The period that contains a given local day, for every period code.
#include <gtest/gtest.h>

#include "domain/periods.h"

namespace zserver {
namespace {

// Pins down how a local time maps to a calendar range. Each table row goes through
// PeriodContaining, and the range must start at the first midnight of the period and end at the
// first midnight of the next one. The ranges lie on a fixed calendar grid instead of running back
// from the given day. Plain tests then cover yesterday, the months around a new year, and the
// parsing of a period code from text.
struct PeriodCase {
  PeriodCode code;
  CivilTime now;
  const char* begin;
  const char* end;
};

class PeriodRangeTest : public ::testing::TestWithParam<PeriodCase> {};

TEST_P(PeriodRangeTest, ContainsTheDay) {
  const PeriodCase& c = GetParam();
  // Weeks run from Sunday to Sunday: Saturday 2024-03-09 at 23:00 gives 03-03 to 03-10, and one
  // hour later 03-10 00:00 gives 03-10 to 03-17. Midnight thus belongs to the range it opens.
  TimeRange range = PeriodContaining(c.code, c.now);
  EXPECT_EQ(range.begin, c.begin);
  EXPECT_EQ(range.end, c.end);
}

// 2024-03-13 is a Wednesday; 2024-03-10 a Sunday.
INSTANTIATE_TEST_SUITE_P(
    AllCodes, PeriodRangeTest,
    ::testing::Values(
        PeriodCase{PeriodCode::kDay, {2024, 3, 13, 23, 59, 59}, "2024-03-13 00:00:00", "2024-03-14 00:00:00"},
        PeriodCase{PeriodCode::kWeek, {2024, 3, 13, 10, 0, 0}, "2024-03-10 00:00:00", "2024-03-17 00:00:00"},
        PeriodCase{PeriodCode::kWeek, {2024, 3, 10, 0, 0, 0}, "2024-03-10 00:00:00", "2024-03-17 00:00:00"},
        PeriodCase{PeriodCode::kWeek, {2024, 3, 9, 23, 0, 0}, "2024-03-03 00:00:00", "2024-03-10 00:00:00"},
        PeriodCase{PeriodCode::kWeek, {2024, 1, 2, 8, 0, 0}, "2023-12-31 00:00:00", "2024-01-07 00:00:00"},
        PeriodCase{PeriodCode::kTwoWeeks, {2024, 3, 13, 8, 0, 0}, "2024-03-03 00:00:00", "2024-03-17 00:00:00"},
        PeriodCase{PeriodCode::kTwoWeeks, {2024, 3, 17, 8, 0, 0}, "2024-03-17 00:00:00", "2024-03-31 00:00:00"},
        PeriodCase{PeriodCode::kMonth, {2024, 2, 29, 8, 0, 0}, "2024-02-01 00:00:00", "2024-03-01 00:00:00"},
        PeriodCase{PeriodCode::kMonth, {2023, 12, 31, 8, 0, 0}, "2023-12-01 00:00:00", "2024-01-01 00:00:00"},
        PeriodCase{PeriodCode::kThreeMonths, {2024, 5, 20, 8, 0, 0}, "2024-04-01 00:00:00", "2024-07-01 00:00:00"},
        PeriodCase{PeriodCode::kSixMonths, {2024, 12, 20, 8, 0, 0}, "2024-07-01 00:00:00", "2025-01-01 00:00:00"},
        PeriodCase{PeriodCode::kYear, {2024, 6, 1, 8, 0, 0}, "2024-01-01 00:00:00", "2025-01-01 00:00:00"}),
    [](const ::testing::TestParamInfo<PeriodCase>& info) {
      // Test names must be unique within the suite. The hour is not part of the name, so two rows
      // with the same code and the same day would collide.
      const CivilTime& t = info.param.now;
      return "Code" + std::to_string(static_cast<int>(info.param.code)) + "_" + std::to_string(t.year) + "_" +
             std::to_string(t.month) + "_" + std::to_string(t.day);
    });

TEST(StatisticRanges, YesterdayAndLastMonthCrossTheYear) {
  CivilTime new_year{2024, 1, 1, 9, 0, 0};
  EXPECT_EQ(Yesterday(new_year).begin, "2023-12-31 00:00:00");
  EXPECT_EQ(Yesterday(new_year).end, "2024-01-01 00:00:00");
  EXPECT_EQ(LastMonth(new_year).begin, "2023-12-01 00:00:00");
  EXPECT_EQ(LastMonth(new_year).end, "2024-01-01 00:00:00");
  EXPECT_EQ(ThisMonth(new_year).begin, "2024-01-01 00:00:00");
}

TEST(PeriodCodes, OnlyOneToSevenParse) {
  PeriodCode code;
  EXPECT_TRUE(ParsePeriodCode("7", code));
  EXPECT_EQ(code, PeriodCode::kYear);
  // "01" has the value 1 but is still refused, so a plain conversion to a number would not be
  // enough here.
  for (const char* bad : {"0", "8", "", "01", "-1", "a"}) EXPECT_FALSE(ParsePeriodCode(bad, code)) << bad;
}

}  // namespace
}  // namespace zserver
