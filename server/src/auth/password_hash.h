// Argon2id password hashes (libsodium), stored as self-describing strings.
#pragma once

#include <cstddef>
#include <string>

#include "util/result.h"

namespace zserver {

struct HashCost {
  unsigned long long ops;
  size_t memory;
  static HashCost Interactive();
  static HashCost Minimal();  // for tests only: fast, not for real passwords
};

// Initialises libsodium once; false when it cannot be used.
bool InitSodium();

Result<std::string> HashPassword(const std::string& password, HashCost cost);
bool VerifyPassword(const std::string& hash, const std::string& password);

}  // namespace zserver
