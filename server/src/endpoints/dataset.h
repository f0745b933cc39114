// One dataset: a database with its own sessions, clock override and login
// limits, served under one base path ("" for production, "/test" ...).
#pragma once

#include <memory>
#include <string>

#include "auth/password_hash.h"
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
  HashCost hash_cost;
  // A hash of no one's password: an unknown user name is checked against it,
  // so that it costs as much as a wrong password.
  std::string dummy_hash;
  // The address that links sent to customers start with: the public address
  // of the server and this dataset's base path. Set before serving starts.
  std::string link_base;
  // Shared by all datasets of the process; may be null.
  PhotoStore* photos = nullptr;
  ReaderPool* readers = nullptr;
  MailSender* mail = nullptr;
};

}  // namespace zserver
