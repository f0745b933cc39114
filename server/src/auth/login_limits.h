// Login limits, kept in the database so that they hold across server
// processes and whatever is sent: each attempt is counted before its
// password is checked, per user name, per device and per source address.
#pragma once

#include <cstdint>
#include <string>

#include "storage/repository.h"

namespace zserver {

inline constexpr int64_t kLoginWindowSeconds = 15 * 60;
// More failed attempts than these within the window refuse the key until
// the window ends.
inline constexpr int64_t kLoginFailuresPerUser = 10;
inline constexpr int64_t kLoginFailuresPerDevice = 10;
inline constexpr int64_t kLoginFailuresPerSource = 100;

struct LoginKeys {
  std::string user;    // the user name, at most 64 bytes
  std::string device;  // the device identifier, at most 128 bytes
  std::string source;  // the client's address
};

// Counts one attempt for each key in one transaction; false when one of the
// keys has used up its attempts (the attempt is counted all the same).
Result<bool> ReserveLoginAttempt(Store& store, const LoginKeys& keys, int64_t now);

// After a right password: the user's failures are forgotten, and the attempt
// no longer counts against the device and the source.
Status ForgiveLoginAttempt(Store& store, const LoginKeys& keys, int64_t now);

}  // namespace zserver
