// The clock override of a dataset lives in its settings, so that every server
// process on the database moves its business time together. The Clock holds
// the value that the current request read.
#pragma once

#include "clock/clock.h"
#include "storage/repository.h"

namespace zserver {

inline constexpr const char* kClockOffsetKey = "clock_offset";

// Reads the stored override into `clock`; nothing to read when the dataset
// allows no override.
Status LoadClockOverride(Store& store, Clock& clock);
// Keeps the clock's current override.
Status SaveClockOverride(Store& store, const Clock& clock);

}  // namespace zserver
