// A faster check of a password this server process has already verified.
//
// Argon2id stays the stored hash and the check of every password the
// process has not yet seen succeed. A password that passed it is remembered,
// in memory only, as a keyed BLAKE2b digest of the stored hash and the
// password, under a key drawn at random when the process starts; the next
// login with the same password against the same stored hash compares digests
// in constant time instead of running Argon2id again. A changed password
// has a new stored hash, so nothing remembered for the old one matches it.
#pragma once

#include <string>

namespace zserver {

// The same answer as VerifyPassword(hash, password), remembered after a
// success. Safe to call from several threads.
bool VerifyPasswordRemembered(const std::string& hash, const std::string& password);

// How many verified passwords are remembered; the memory is bounded.
size_t RememberedPasswordCount();

}  // namespace zserver
