// Wash periods of a product: day, week (starting on Sunday), two weeks, calendar
// month, three months, six months and year, on the local calendar.
#pragma once

#include <string>

#include "clock/clock.h"

namespace zserver {

enum class PeriodCode { kDay = 1, kWeek, kTwoWeeks, kMonth, kThreeMonths, kSixMonths, kYear };

// A half-open range of local times as "yyyy-mm-dd hh:mm:ss" texts, which sort
// like the times they stand for.
struct TimeRange {
  std::string begin;  // inclusive
  std::string end;    // exclusive
};

// Later than every time of year 9999, the last year a time is kept in; the
// end of a period that would end later.
inline constexpr const char* kEndOfTime = "9999-12-31 23:59:60";

// The period of kind `code` that contains `now`.
TimeRange PeriodContaining(PeriodCode code, const CivilTime& now);

// Codes "1" to "7"; anything else gives nothing.
bool ParsePeriodCode(const std::string& text, PeriodCode& out);

// Day ranges used by the station statistics.
TimeRange Today(const CivilTime& now);
TimeRange Yesterday(const CivilTime& now);
TimeRange ThisMonth(const CivilTime& now);
TimeRange LastMonth(const CivilTime& now);

}  // namespace zserver
