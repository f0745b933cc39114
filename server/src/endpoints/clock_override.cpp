/*
 * Carries the clock offset between a dataset's settings and its Clock as decimal seconds.
 */
#include "endpoints/clock_override.h"

#include <string>

#include "util/text.h"

namespace zserver {

Status LoadClockOverride(Store& store, Clock& clock) {
  if (!clock.override_allowed()) return Status::Ok();
  auto stored = store.GetSetting(kClockOffsetKey);
  if (!stored) return Error{stored.error()};
  // A missing or unreadable setting gives 0, which ends an override still held in the clock.
  clock.SetOffset(stored.value() ? ParseInt(*stored.value()).value_or(0) : 0);
  return Status::Ok();
}

Status SaveClockOverride(Store& store, const Clock& clock) {
  return store.SetSetting(kClockOffsetKey, std::to_string(clock.offset()));
}

}  // namespace zserver
