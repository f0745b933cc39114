// "en-US" short date and short time texts, and the slash replacement of log file names.
#include <gtest/gtest.h>

#include <string>

#include "foundation/dates.h"

namespace zw {
namespace {

struct DateCase {
  int year, month, day, hour, minute;
  const char* date;
  const char* time;
};

TEST(DatesTest, ShortDateAndTimeHaveNoLeadingZerosAndA12HourClock) {
  const DateCase cases[] = {
      {2023, 12, 17, 16, 5, "12/17/2023", "4:05 PM"},
      {2024, 1, 2, 9, 0, "1/2/2024", "9:00 AM"},
      {2024, 2, 29, 0, 0, "2/29/2024", "12:00 AM"},   // midnight is 12 AM
      {2024, 7, 4, 0, 59, "7/4/2024", "12:59 AM"},
      {2024, 7, 4, 12, 0, "7/4/2024", "12:00 PM"},    // noon is 12 PM
      {2024, 7, 4, 11, 59, "7/4/2024", "11:59 AM"},
      {2024, 10, 31, 23, 59, "10/31/2024", "11:59 PM"},
      {999, 3, 5, 13, 10, "3/5/999", "1:10 PM"},
  };
  for (const DateCase& c : cases) {
    const auto moment = DateTime::FromParts(c.year, c.month, c.day, c.hour, c.minute, 42, 500);
    ASSERT_TRUE(moment.has_value()) << c.date;
    EXPECT_EQ(dates::ShortDate(*moment), c.date);
    EXPECT_EQ(dates::ShortTime(*moment), c.time) << c.date;
  }
}

TEST(DatesTest, SlashesBecomeUnderscores) {
  EXPECT_EQ(dates::SlashesToUnderscores("1/2/2024"), "1_2_2024");
  EXPECT_EQ(dates::SlashesToUnderscores("12/17/2023"), "12_17_2023");
  EXPECT_EQ(dates::SlashesToUnderscores("//"), "__");
  EXPECT_EQ(dates::SlashesToUnderscores("2024-01-02"), "2024-01-02");
  EXPECT_EQ(dates::SlashesToUnderscores(""), "");
}

}  // namespace
}  // namespace zw
