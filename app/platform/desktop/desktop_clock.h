// The real clock: a steady clock for frame time, the system's local time zone
// for wall-clock dates.
#pragma once

#include <chrono>

#include "platform/clock.h"

namespace zw {

class DesktopClock : public Clock {
 public:
  DesktopClock() : start_(std::chrono::steady_clock::now()) {}
  double Seconds() const override;
  DateTime LocalNow() const override;
  DateTime UtcNow() const override;

 private:
  std::chrono::steady_clock::time_point start_;
};

}  // namespace zw
