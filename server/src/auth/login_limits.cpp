/*
 * Keeps three login counters in the store, with a prefix each so that a user name and a device of
 * the same text stay apart. ReserveLoginAttempt raises all three, and ForgiveLoginAttempt undoes
 * this after a success.
 */
#include "auth/login_limits.h"

namespace zserver {
namespace {

std::string UserKey(const LoginKeys& k) { return "login-user:" + k.user; }
std::string DeviceKey(const LoginKeys& k) { return "login-device:" + k.device; }
std::string SourceKey(const LoginKeys& k) { return "login-source:" + k.source; }

}  // namespace

Result<bool> ReserveLoginAttempt(Store& store, const LoginKeys& keys, int64_t now) {
  bool allowed = true;
  const std::pair<std::string, int64_t> limits[] = {
      {UserKey(keys), kLoginFailuresPerUser},
      {DeviceKey(keys), kLoginFailuresPerDevice},
      {SourceKey(keys), kLoginFailuresPerSource},
  };
  for (const auto& [key, max] : limits) {
    auto count = store.AddToCounter(key, 1, now, kLoginWindowSeconds);
    if (!count) return Error{count.error()};
    // The attempt being made is one of the count: more than `max` earlier
    // failures refuse it.
    if (count.value() > max + 1) allowed = false;
  }
  return allowed;
}

Status ForgiveLoginAttempt(Store& store, const LoginKeys& keys, int64_t now) {
  Status cleared = store.ClearCounter(UserKey(keys));
  if (!cleared) return cleared;
  for (const std::string& key : {DeviceKey(keys), SourceKey(keys)}) {
    // Takes back this attempt alone: failures for other users from the same device or address stay
    // counted.
    auto count = store.AddToCounter(key, -1, now, kLoginWindowSeconds);
    if (!count) return Error{count.error()};
  }
  return Status::Ok();
}

}  // namespace zserver
