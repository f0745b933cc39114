// "en-US" short date and short time texts, and the slash replacement of log file names.
#include <gtest/gtest.h>

#include <optional>

#include <string>

#include "foundation/dates.h"

namespace zw {
namespace {

// Runs tables of moments and texts through the dates functions in both directions: DateTime to
// short texts, and server text back to DateTime. Expected moments are built with
// DateTime::FromParts, whose result is optional, and the parser likewise reports unreadable text
// as an empty optional.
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
    // The 42 seconds and 500 milliseconds must neither show nor round the minute up: 23:59:42.5
    // remains "11:59 PM".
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

struct ServerTimeCase {
  const char* text;
  int year, month, day, hour, minute, second;
};

TEST(DatesTest, ServerTimesReadTheEnUsWayAfterHyphensBecomeSlashes) {
  // Both year-first and month-first texts are accepted, so "1/2/2026" is January 2. "12:00 AM"
  // becomes hour 0, and a missing time means midnight.
  const ServerTimeCase cases[] = {
      {"2026-12-23 14:05:09", 2026, 12, 23, 14, 5, 9},
      {"2026/12/23 14:05:09", 2026, 12, 23, 14, 5, 9},
      {"2026-02-03T08:30:00", 2026, 2, 3, 8, 30, 0},
      {"12/23/2026 2:05:09 PM", 2026, 12, 23, 14, 5, 9},
      {"12-23-2026 12:00 AM", 2026, 12, 23, 0, 0, 0},
      {"1/2/2026 12:15 PM", 2026, 1, 2, 12, 15, 0},
      {"2/3/2026", 2026, 2, 3, 0, 0, 0},
      {"2026-12-23 14:05:09.123456", 2026, 12, 23, 14, 5, 9},
  };
  for (const ServerTimeCase& c : cases) {
    const std::optional<DateTime> t = dates::ParseServerTime(c.text);
    ASSERT_TRUE(t.has_value()) << c.text;
    // The comparison is exact, so the fraction in "09.123456" has to be dropped for the moment to
    // equal second 9.
    EXPECT_EQ(*t, *DateTime::FromParts(c.year, c.month, c.day, c.hour, c.minute, c.second)) << c.text;
  }
}

TEST(DatesTest, UnreadableServerTimesAreFailuresNotGuesses) {
  // Includes well-formed text with impossible values, such as February 30 or 13:00 with PM, and a
  // valid time followed by another word: the whole text has to make sense.
  for (const char* text : {"", "now", "2026-13-01 10:00:00", "2/30/2026", "12/23/26", "2026-12-23 25:00",
                           "2026-12-23 10:61", "12/23/2026 13:00 PM", "2026-12-23 10:00 tomorrow", "12/23"}) {
    EXPECT_FALSE(dates::ParseServerTime(text).has_value()) << text;
  }
}

}  // namespace
}  // namespace zw
