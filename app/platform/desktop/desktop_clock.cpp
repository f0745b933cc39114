/*
 * Measures running time on the steady clock, which changes to the system date do not affect, and
 * reads dates from the system clock.
 */
#include "platform/desktop/desktop_clock.h"

#include <ctime>

namespace zw {
namespace {

// `tm` counts years from 1900 and months from 0. A leap second of 60 is held at 59, since
// FromParts would refuse it.
DateTime FromTm(const std::tm& tm, int ms) {
  auto dt = DateTime::FromParts(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min,
                                std::min(tm.tm_sec, 59), ms);
  return dt ? *dt : DateTime();
}

}  // namespace

double DesktopClock::Seconds() const {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}

DateTime DesktopClock::LocalNow() const {
  const auto now = std::chrono::system_clock::now();
  const std::time_t t = std::chrono::system_clock::to_time_t(now);
  // Taken from the same reading as `t`, so the milliseconds belong to that second.
  const int ms = int(std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000);
  std::tm tm{};
  localtime_r(&t, &tm);
  return FromTm(tm, ms);
}

DateTime DesktopClock::UtcNow() const {
  const auto now = std::chrono::system_clock::now();
  return DateTime::FromMilliseconds(
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count());
}

}  // namespace zw
