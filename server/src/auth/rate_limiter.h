// Counts failed logins per key (a user name or a device) and refuses a key for
// a while once it failed too often.
#pragma once

#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <unordered_map>

namespace zserver {

class LoginRateLimiter {
 public:
  // More than `max_failures` failures within `window` seconds block the key
  // for `block` seconds.
  LoginRateLimiter(int max_failures = 10, int64_t window = 15 * 60, int64_t block = 15 * 60);

  bool IsBlocked(const std::string& key, int64_t now);
  void RecordFailure(const std::string& key, int64_t now);
  void Clear(const std::string& key);

 private:
  struct Entry {
    std::deque<int64_t> failures;
    int64_t blocked_until = 0;
  };
  void PruneIfLarge(int64_t now);

  int max_failures_;
  int64_t window_;
  int64_t block_;
  std::mutex mutex_;
  std::unordered_map<std::string, Entry> entries_;
};

}  // namespace zserver
