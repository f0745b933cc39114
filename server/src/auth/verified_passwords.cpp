#include "auth/verified_passwords.h"

#include <sodium.h>

#include <array>
#include <mutex>
#include <unordered_map>

#include "auth/password_hash.h"

namespace zserver {
namespace {

using Digest = std::array<unsigned char, 32>;

// Beyond this many entries the memory starts again from empty.
constexpr size_t kMaxRemembered = 10000;

class VerifiedPasswords {
 public:
  VerifiedPasswords() {
    InitSodium();
    randombytes_buf(key_.data(), key_.size());
  }
  ~VerifiedPasswords() { sodium_memzero(key_.data(), key_.size()); }

  // The keyed digest of the stored hash and the password, each preceded by
  // its length so that no two pairs run together into the same input.
  Digest Of(const std::string& hash, const std::string& password) const {
    crypto_generichash_state state;
    crypto_generichash_init(&state, key_.data(), key_.size(), 32);
    for (const std::string* part : {&hash, &password}) {
      const unsigned long long size = part->size();
      crypto_generichash_update(&state, reinterpret_cast<const unsigned char*>(&size), sizeof size);
      crypto_generichash_update(&state, reinterpret_cast<const unsigned char*>(part->data()), part->size());
    }
    Digest digest;
    crypto_generichash_final(&state, digest.data(), digest.size());
    sodium_memzero(&state, sizeof state);
    return digest;
  }

  bool Matches(const std::string& hash, const Digest& digest) {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = remembered_.find(hash);
    return found != remembered_.end() && sodium_memcmp(found->second.data(), digest.data(), digest.size()) == 0;
  }

  void Remember(const std::string& hash, const Digest& digest) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (remembered_.size() >= kMaxRemembered && !remembered_.count(hash)) remembered_.clear();
    remembered_[hash] = digest;
  }

  size_t Count() {
    std::lock_guard<std::mutex> lock(mutex_);
    return remembered_.size();
  }

 private:
  std::array<unsigned char, crypto_generichash_KEYBYTES> key_{};
  std::mutex mutex_;
  // Keyed by the stored hash (salted per user): one password per account.
  std::unordered_map<std::string, Digest> remembered_;
};

VerifiedPasswords& Remembered() {
  static VerifiedPasswords remembered;
  return remembered;
}

}  // namespace

bool VerifyPasswordRemembered(const std::string& hash, const std::string& password) {
  if (hash.empty()) return false;
  VerifiedPasswords& remembered = Remembered();
  const Digest digest = remembered.Of(hash, password);
  if (remembered.Matches(hash, digest)) return true;
  if (!VerifyPassword(hash, password)) return false;
  remembered.Remember(hash, digest);
  return true;
}

size_t RememberedPasswordCount() { return Remembered().Count(); }

}  // namespace zserver
