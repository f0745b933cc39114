// One dataset: a database with its own sessions, clock override and login
// limits, served under one base path ("" for production, "/test" ...).
#pragma once

#include <memory>
#include <string>

#include "auth/password_hash.h"
#include "auth/rate_limiter.h"
#include "clock/clock.h"
#include "storage/repository.h"

namespace zserver {

class PhotoStore;
class ReaderPool;
class MailSender;

struct Dataset {
  Dataset(std::string base, std::unique_ptr<Repository> repository, TimeSource time,
          bool clock_override_allowed, HashCost cost)
      : base_path(std::move(base)),
        repo(std::move(repository)),
        clock(std::move(time), clock_override_allowed),
        hash_cost(cost) {}

  std::string base_path;
  std::unique_ptr<Repository> repo;
  Clock clock;
  LoginRateLimiter login_limiter;
  HashCost hash_cost;
  // Shared by all datasets of the process; may be null.
  PhotoStore* photos = nullptr;
  ReaderPool* readers = nullptr;
  MailSender* mail = nullptr;
};

}  // namespace zserver
