// The one source of time. The frame loop reads it once per frame; flows read
// the wall clock through it, never through the system behind its back.
#pragma once

#include "platform/date_time.h"

namespace zw {

class Clock {
 public:
  virtual ~Clock() = default;
  // Seconds since the application started; never goes backwards.
  virtual double Seconds() const = 0;
  // The local wall-clock date and time.
  virtual DateTime LocalNow() const = 0;
  // The same moment in UTC.
  virtual DateTime UtcNow() const = 0;
};

}  // namespace zw
