// Counts failed logins per key (a user name or a device) and refuses a key for
// a while once it failed too often. The counts live in the database, so that
// every server process on it refuses the same keys.
#pragma once

#include <cstdint>
#include <string>

#include "storage/repository.h"

namespace zserver {

class LoginRateLimiter {
 public:
  // More than `max_failures` failures within `window` seconds block the key
  // for `block` seconds.
  LoginRateLimiter(int max_failures = 10, int64_t window = 15 * 60, int64_t block = 15 * 60);

  // REQUIRES: each runs inside the caller's transaction.
  Result<bool> IsBlocked(Store& store, const std::string& key, int64_t now) const;
  Status RecordFailure(Store& store, const std::string& key, int64_t now) const;
  Status Clear(Store& store, const std::string& key, int64_t now) const;

 private:
  int max_failures_;
  int64_t window_;
  int64_t block_;
};

}  // namespace zserver
