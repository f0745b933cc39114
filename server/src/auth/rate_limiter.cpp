#include "auth/rate_limiter.h"

namespace zserver {

namespace {
constexpr size_t kPruneAbove = 100000;  // keys kept before old ones are dropped
}

LoginRateLimiter::LoginRateLimiter(int max_failures, int64_t window, int64_t block)
    : max_failures_(max_failures), window_(window), block_(block) {}

bool LoginRateLimiter::IsBlocked(const std::string& key, int64_t now) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = entries_.find(key);
  return it != entries_.end() && it->second.blocked_until > now;
}

void LoginRateLimiter::RecordFailure(const std::string& key, int64_t now) {
  std::lock_guard<std::mutex> lock(mutex_);
  PruneIfLarge(now);
  Entry& entry = entries_[key];
  entry.failures.push_back(now);
  while (!entry.failures.empty() && entry.failures.front() <= now - window_)
    entry.failures.pop_front();
  if (static_cast<int>(entry.failures.size()) > max_failures_) {
    entry.blocked_until = now + block_;
    entry.failures.clear();
  }
}

void LoginRateLimiter::Clear(const std::string& key) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = entries_.find(key);
  if (it != entries_.end() && it->second.blocked_until == 0) entries_.erase(it);
}

void LoginRateLimiter::PruneIfLarge(int64_t now) {
  if (entries_.size() < kPruneAbove) return;
  for (auto it = entries_.begin(); it != entries_.end();) {
    bool stale = it->second.blocked_until <= now &&
                 (it->second.failures.empty() || it->second.failures.back() <= now - window_);
    it = stale ? entries_.erase(it) : std::next(it);
  }
}

}  // namespace zserver
