// AES-256 in ECB mode with PKCS7 padding, and standard Base64 ("+", "/",
// "=" padding, no line breaks). Every call builds its own cipher context.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zw::crypto {

inline constexpr std::size_t kAesKeyBytes = 32;
inline constexpr std::size_t kAesBlockBytes = 16;

// Bytes, or a readable reason why there are none.
struct [[nodiscard]] BytesResult {
  std::vector<std::uint8_t> bytes;
  std::string error;  // empty on success
  bool ok() const { return error.empty(); }
};

std::span<const std::uint8_t> AsBytes(std::string_view text);
std::string AsText(std::span<const std::uint8_t> bytes);

// REQUIRES: key.size() == kAesKeyBytes, else an error comes back.
// Enciphering n bytes gives 16 * (n / 16 + 1) bytes.
BytesResult AesEcbEncrypt(std::span<const std::uint8_t> key, std::span<const std::uint8_t> plain);
// Fails (no bytes) on a wrong key size, a length that is not a whole number of
// blocks, or padding that does not check out (a wrong key or damaged text).
BytesResult AesEcbDecrypt(std::span<const std::uint8_t> key, std::span<const std::uint8_t> cipher);

std::string Base64Encode(std::span<const std::uint8_t> bytes);
// Strict: only the standard alphabet, a length that is a multiple of 4 and at
// most two "=" at the end. Anything else is an error.
BytesResult Base64Decode(std::string_view text);

}  // namespace zw::crypto
