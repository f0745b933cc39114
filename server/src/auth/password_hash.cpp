/*
 * Hashes and checks passwords with libsodium's Argon2id. The hash string carries its own salt and
 * cost, so VerifyPassword needs neither, and hashes made at different costs can be checked side by
 * side.
 */
#include "auth/password_hash.h"

#include <sodium.h>


namespace zserver {

HashCost HashCost::Interactive() {
  return {crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE};
}

HashCost HashCost::Minimal() { return {crypto_pwhash_OPSLIMIT_MIN, crypto_pwhash_MEMLIMIT_MIN}; }

bool InitSodium() {
  // sodium_init gives 1 when it has already run, so only a negative result is a failure.
  static const bool ok = sodium_init() >= 0;
  return ok;
}

Result<std::string> HashPassword(const std::string& password, HashCost cost) {
  if (!InitSodium()) return Error{"libsodium cannot be initialised"};
  char out[crypto_pwhash_STRBYTES];
  if (crypto_pwhash_str_alg(out, password.data(), password.size(), cost.ops, cost.memory,
                            crypto_pwhash_ALG_ARGON2ID13) != 0)
    return Error{"hashing the password ran out of memory"};
  return std::string(out);
}

bool VerifyPassword(const std::string& hash, const std::string& password) {
  // A string from HashPassword fits crypto_pwhash_STRBYTES with its closing zero, so a longer one
  // cannot match.
  if (!InitSodium() || hash.empty() || hash.size() >= crypto_pwhash_STRBYTES) return false;
  return crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
}

}  // namespace zserver
