#include "domain/periods.h"

#include <chrono>
#include <cstdio>

namespace zserver {
namespace {

using std::chrono::days;
using std::chrono::sys_days;
using std::chrono::year_month_day;

year_month_day DateOf(const CivilTime& t) {
  return year_month_day{std::chrono::year{t.year}, std::chrono::month{static_cast<unsigned>(t.month)},
                        std::chrono::day{static_cast<unsigned>(t.day)}};
}

std::string Midnight(year_month_day d) {
  // Times are kept as "yyyy-mm-dd hh:mm:ss" texts and compared as texts: a
  // year of five digits would sort before "9999-". A period that ends after
  // 9999 ends with the last second of 9999 instead.
  if (static_cast<int>(d.year()) > 9999) return kEndOfTime;
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02u 00:00:00", static_cast<int>(d.year()),
                static_cast<unsigned>(d.month()), static_cast<unsigned>(d.day()));
  return buffer;
}

TimeRange DaysFrom(sys_days begin, int count) {
  return {Midnight(year_month_day{begin}), Midnight(year_month_day{begin + days{count}})};
}

// Months are counted from year 0 so that month blocks of 3, 6 and 12 line up
// with the calendar quarters, halves and years.
TimeRange MonthBlock(const CivilTime& now, int block) {
  int index = now.year * 12 + (now.month - 1);
  int first = index - index % block;
  int next = first + block;
  auto to_date = [](int month_index) {
    return year_month_day{std::chrono::year{month_index / 12},
                          std::chrono::month{static_cast<unsigned>(month_index % 12 + 1)},
                          std::chrono::day{1}};
  };
  return {Midnight(to_date(first)), Midnight(to_date(next))};
}

}  // namespace

TimeRange PeriodContaining(PeriodCode code, const CivilTime& now) {
  sys_days today{DateOf(now)};
  switch (code) {
    case PeriodCode::kDay:
      return DaysFrom(today, 1);
    case PeriodCode::kWeek: {
      std::chrono::weekday wd{today};
      return DaysFrom(today - days{wd.c_encoding()}, 7);  // c_encoding: Sunday is 0
    }
    case PeriodCode::kTwoWeeks: {
      // Two-week blocks counted from Sunday 1970-01-04.
      sys_days anchor{year_month_day{std::chrono::year{1970}, std::chrono::January, std::chrono::day{4}}};
      long offset = (today - anchor).count();
      long block = offset >= 0 ? offset / 14 : -((-offset + 13) / 14);
      return DaysFrom(anchor + days{block * 14}, 14);
    }
    case PeriodCode::kMonth:
      return MonthBlock(now, 1);
    case PeriodCode::kThreeMonths:
      return MonthBlock(now, 3);
    case PeriodCode::kSixMonths:
      return MonthBlock(now, 6);
    case PeriodCode::kYear:
      return MonthBlock(now, 12);
  }
  return MonthBlock(now, 1);
}

bool ParsePeriodCode(const std::string& text, PeriodCode& out) {
  if (text.size() != 1 || text[0] < '1' || text[0] > '7') return false;
  out = static_cast<PeriodCode>(text[0] - '0');
  return true;
}

TimeRange Today(const CivilTime& now) { return DaysFrom(sys_days{DateOf(now)}, 1); }

TimeRange Yesterday(const CivilTime& now) {
  return DaysFrom(sys_days{DateOf(now)} - days{1}, 1);
}

TimeRange ThisMonth(const CivilTime& now) { return MonthBlock(now, 1); }

TimeRange LastMonth(const CivilTime& now) {
  CivilTime previous = now;
  previous.month -= 1;
  if (previous.month == 0) {
    previous.month = 12;
    previous.year -= 1;
  }
  previous.day = 1;
  return MonthBlock(previous, 1);
}

}  // namespace zserver
