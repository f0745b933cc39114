#include "platform/date_time.h"

#include <chrono>
#include <cmath>

namespace zw {
namespace {

constexpr std::int64_t kMsPerDay = 86'400'000;
// 1899-12-30 is 25569 days before 1970-01-01.
constexpr double kOaEpochOffsetDays = 25569.0;

// Rounds down where C++ division rounds toward zero, which matters before 1970. For -1 ms the
// quotient is 0 with a remainder and unlike signs, so the day becomes -1 (1969-12-31), and MsOfDay
// gives 86,399,999, which is 23:59:59.999.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
  std::int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

std::chrono::year_month_day CivilOf(std::int64_t ms) {
  return std::chrono::year_month_day{std::chrono::sys_days{std::chrono::days{FloorDiv(ms, kMsPerDay)}}};
}

std::int64_t MsOfDay(std::int64_t ms) { return ms - FloorDiv(ms, kMsPerDay) * kMsPerDay; }

}  // namespace

std::optional<DateTime> DateTime::FromParts(int year, int month, int day, int hour, int minute,
                                            int second, int millisecond) {
  if (month < 1 || month > 12 || day < 1 || day > 31 || hour < 0 || hour > 23 || minute < 0 ||
      minute > 59 || second < 0 || second > 59 || millisecond < 0 || millisecond > 999) {
    return std::nullopt;
  }
  std::chrono::year_month_day ymd{std::chrono::year{year}, std::chrono::month{unsigned(month)},
                                  std::chrono::day{unsigned(day)}};
  // The range check above lets day 31 through for any month; this turns away dates such as 30
  // April or 29 February 2023.
  if (!ymd.ok()) return std::nullopt;
  std::int64_t days = std::chrono::sys_days{ymd}.time_since_epoch().count();
  return DateTime(days * kMsPerDay + ((hour * 60LL + minute) * 60LL + second) * 1000LL + millisecond);
}

int DateTime::Year() const { return int(CivilOf(ms_).year()); }
int DateTime::Month() const { return int(unsigned(CivilOf(ms_).month())); }
int DateTime::Day() const { return int(unsigned(CivilOf(ms_).day())); }
int DateTime::Hour() const { return int(MsOfDay(ms_) / 3'600'000); }
int DateTime::Minute() const { return int(MsOfDay(ms_) / 60'000 % 60); }
int DateTime::Second() const { return int(MsOfDay(ms_) / 1000 % 60); }

DateTime DateTime::AddDays(double days) const {
  return DateTime(ms_ + std::int64_t(std::llround(days * double(kMsPerDay))));
}

DateTime DateTime::Date() const { return DateTime(FloorDiv(ms_, kMsPerDay) * kMsPerDay); }

double DateTime::ToOADate() const {
  // Noon on 1970-01-01 gives 25569.5. FromOADate rounds, because a double seldom holds a fraction
  // of a day exactly.
  return double(ms_) / double(kMsPerDay) + kOaEpochOffsetDays;
}

DateTime DateTime::FromOADate(double days) {
  return DateTime(std::int64_t(std::llround((days - kOaEpochOffsetDays) * double(kMsPerDay))));
}

}  // namespace zw
