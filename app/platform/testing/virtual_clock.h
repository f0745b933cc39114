// A clock that moves only when the test (or a headless run) advances it.
#pragma once

#include <cmath>
#include <cstdint>

#include "platform/clock.h"

namespace zw {

// `at` moved by `seconds`, to the nearest millisecond.
inline DateTime SecondsAfter(DateTime at, double seconds) {
  return DateTime::FromMilliseconds(at.Milliseconds() + std::int64_t(std::llround(seconds * 1000.0)));
}

class VirtualClock : public Clock {
 public:
  // `local_start` is the local wall-clock time at second 0; UTC lies
  // `utc_offset_hours` behind local time.
  explicit VirtualClock(DateTime local_start = *DateTime::FromParts(2026, 3, 15, 10, 0, 0),
                        double utc_offset_hours = 2)
      : local_start_(local_start), utc_offset_hours_(utc_offset_hours) {}

  double Seconds() const override { return seconds_; }
  DateTime LocalNow() const override { return SecondsAfter(local_start_, seconds_); }
  DateTime UtcNow() const override { return SecondsAfter(LocalNow(), -utc_offset_hours_ * 3600); }

  void Advance(double seconds) { seconds_ += seconds; }
  // Moves the wall clock without moving the frame clock (a changed device time).
  void SetLocalNow(DateTime now) { local_start_ = SecondsAfter(now, -seconds_); }

 private:
  DateTime local_start_;
  double utc_offset_hours_;
  double seconds_ = 0;
};

}  // namespace zw
