/*
 * Converts epoch seconds to local dates and texts, and turns a chosen business date into an offset
 * from real time. The conversions use the time zone of the process in both directions.
 */
#include "clock/clock.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace zserver {

TimeSource SystemTimeSource() {
  return [] {
    return static_cast<int64_t>(
        std::chrono::duration_cast<std::chrono::seconds>(
            std::chrono::system_clock::now().time_since_epoch())
            .count());
  };
}

CivilTime ToLocalCivil(int64_t epoch_seconds) {
  std::time_t t = static_cast<std::time_t>(epoch_seconds);
  std::tm tm{};
  localtime_r(&t, &tm);
  return CivilTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

std::string FormatCivil(const CivilTime& t) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day,
                t.hour, t.minute, t.second);
  return buffer;
}

std::string FormatLocal(int64_t epoch_seconds) { return FormatCivil(ToLocalCivil(epoch_seconds)); }

Clock::Clock(TimeSource source, bool override_allowed)
    : source_(std::move(source)), override_allowed_(override_allowed) {}

Status Clock::SetBusinessDate(int year, int month, int day) {
  if (!override_allowed_) return Error{"the clock override is not enabled"};
  using namespace std::chrono;
  year_month_day date{std::chrono::year{year}, std::chrono::month{static_cast<unsigned>(month)},
                      std::chrono::day{static_cast<unsigned>(day)}};
  // The ranges are tested beside ok() because chrono need not preserve a month or day above 255;
  // ok() then refuses dates such as 30 February.
  if (year < 1970 || year > 9999 || month < 1 || month > 12 || day < 1 || day > 31 || !date.ok())
    return Error{"not a calendar date"};
  // The time of day comes from business time, so it carries on from any override already in force.
  CivilTime now = ToLocalCivil(BusinessNow());
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = now.hour;
  tm.tm_min = now.minute;
  tm.tm_sec = now.second;
  // Lets mktime decide whether daylight saving applies on the target day, which may differ from
  // today.
  tm.tm_isdst = -1;
  std::time_t target = std::mktime(&tm);
  if (target == static_cast<std::time_t>(-1)) return Error{"not a calendar date"};
  // Measured from real time, so a new override replaces the old one instead of adding to it.
  offset_.store(static_cast<int64_t>(target) - source_());
  return Status::Ok();
}

}  // namespace zserver
