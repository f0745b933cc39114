// The server's two clocks: real time (sessions, rate limits, repeat windows,
// code expiry) and business time (wash dates, periods, statistics), which is
// real time shifted by an override that the test server may set.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

#include "util/result.h"

namespace zserver {

// Seconds since the Unix epoch. Tests inject their own source.
using TimeSource = std::function<int64_t()>;
TimeSource SystemTimeSource();

// A civil (local) date and time.
struct CivilTime {
  int year = 1970, month = 1, day = 1, hour = 0, minute = 0, second = 0;
};

CivilTime ToLocalCivil(int64_t epoch_seconds);
// "yyyy-mm-dd hh:mm:ss"
std::string FormatCivil(const CivilTime& t);
std::string FormatLocal(int64_t epoch_seconds);

class Clock {
 public:
  explicit Clock(TimeSource source, bool override_allowed);

  int64_t RealNow() const { return source_(); }
  int64_t BusinessNow() const { return source_() + offset_.load(); }
  std::string BusinessNowText() const { return FormatLocal(BusinessNow()); }

  bool override_allowed() const { return override_allowed_; }

  // Moves business time to the given calendar day, keeping the time of day.
  // On failure (override not allowed, not a real date) nothing changes.
  [[nodiscard]] Status SetBusinessDate(int year, int month, int day);
  void ResetOverride() { offset_.store(0); }

  // The override as seconds added to real time, to keep it in the database.
  int64_t offset() const { return offset_.load(); }
  void SetOffset(int64_t seconds) { offset_.store(override_allowed_ ? seconds : 0); }

 private:
  TimeSource source_;
  bool override_allowed_;
  std::atomic<int64_t> offset_{0};
};

}  // namespace zserver
