/*
 * Turns secrets into hex text with libsodium's generic hash. TokenDigest uses no key, so its
 * result is the same everywhere, while DeviceLogTag mixes in a key drawn at random on its first
 * call.
 */
#include "auth/digests.h"

#include <sodium.h>

#include <mutex>

#include "auth/password_hash.h"

namespace zserver {
namespace {

std::string Hex(const unsigned char* data, size_t size) {
  // sodium_bin2hex also writes a closing zero byte, which pop_back removes: 6 bytes need 13
  // characters and give 12.
  std::string hex(size * 2 + 1, '\0');
  sodium_bin2hex(hex.data(), hex.size(), data, size);
  hex.pop_back();
  return hex;
}

}  // namespace

std::string TokenDigest(const std::string& token) {
  InitSodium();
  unsigned char digest[32];
  crypto_generichash(digest, sizeof digest, reinterpret_cast<const unsigned char*>(token.data()),
                     token.size(), nullptr, 0);
  return Hex(digest, sizeof digest);
}

std::string DeviceLogTag(const std::string& finger) {
  static unsigned char key[crypto_generichash_KEYBYTES];
  static std::once_flag once;
  // Threads that arrive together wait for one key; with two keys a device would get two tags.
  std::call_once(once, [] {
    InitSodium();
    randombytes_buf(key, sizeof key);
  });
  unsigned char digest[crypto_generichash_BYTES_MIN];  // 16 bytes, of which 6 are shown
  crypto_generichash(digest, sizeof digest, reinterpret_cast<const unsigned char*>(finger.data()),
                     finger.size(), key, sizeof key);
  return Hex(digest, 6);
}

}  // namespace zserver
