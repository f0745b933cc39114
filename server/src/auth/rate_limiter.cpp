#include "auth/rate_limiter.h"

namespace zserver {

LoginRateLimiter::LoginRateLimiter(int max_failures, int64_t window, int64_t block)
    : max_failures_(max_failures), window_(window), block_(block) {}

Result<bool> LoginRateLimiter::IsBlocked(Store& store, const std::string& key, int64_t now) const {
  auto until = store.LoginBlockedUntil(key);
  if (!until) return Error{until.error()};
  return until.value() > now;
}

Status LoginRateLimiter::RecordFailure(Store& store, const std::string& key, int64_t now) const {
  // Failures older than the window no longer count, for any key: the tables
  // stay small whatever names are tried.
  Status added = store.AddLoginFailure(key, now, now - window_);
  if (!added) return added;
  auto failures = store.CountLoginFailures(key, now - window_);
  if (!failures) return Error{failures.error()};
  if (failures.value() > max_failures_) return store.BlockLogin(key, now + block_);
  return Status::Ok();
}

Status LoginRateLimiter::Clear(Store& store, const std::string& key, int64_t now) const {
  return store.ClearLoginFailures(key, now);
}

}  // namespace zserver
