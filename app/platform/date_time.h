// A calendar date and time with millisecond precision, as read from one wall
// clock (local or UTC): the value does not carry a time zone.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace zw {

class DateTime {
 public:
  DateTime() = default;

  // REQUIRES: a real calendar date; month 1-12, day 1-31, hour 0-23.
  // Returns nothing when the parts do not form a real date and time.
  static std::optional<DateTime> FromParts(int year, int month, int day, int hour = 0,
                                           int minute = 0, int second = 0, int millisecond = 0);
  static DateTime FromMilliseconds(std::int64_t ms) { return DateTime(ms); }

  // Milliseconds from 1970-01-01 00:00 on the same wall clock.
  std::int64_t Milliseconds() const { return ms_; }

  int Year() const;
  int Month() const;  // 1 to 12
  int Day() const;    // 1 to 31
  int Hour() const;
  int Minute() const;
  int Second() const;

  DateTime AddDays(double days) const;
  DateTime Date() const;  // midnight of the same day

  // Days since 1899-12-30 00:00, the fraction being the time of day.
  double ToOADate() const;
  static DateTime FromOADate(double days);

  // Seconds from `earlier` to this moment (negative when earlier is later).
  double SecondsSince(const DateTime& earlier) const { return (ms_ - earlier.ms_) / 1000.0; }

  friend bool operator==(const DateTime&, const DateTime&) = default;
  friend auto operator<=>(const DateTime&, const DateTime&) = default;

 private:
  explicit DateTime(std::int64_t ms) : ms_(ms) {}
  std::int64_t ms_ = 0;
};

}  // namespace zw
