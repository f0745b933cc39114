/*
 * Wraps OpenSSL's AES-256-ECB and Base64 routines so that failures come back as a reason text in a
 * BytesResult rather than as exceptions or error codes. Both cipher directions share RunCipher,
 * which checks sizes before OpenSSL sees the data. Storing a text runs AsBytes, AesEcbEncrypt and
 * Base64Encode in turn; reading it back runs Base64Decode, AesEcbDecrypt and AsText.
 */
#include "foundation/crypto.h"

#include <limits>
#include <memory>

#include <openssl/evp.h>

namespace zw::crypto {
namespace {

struct CipherContextDeleter {
  void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, CipherContextDeleter>;

// Fetched once: an implicit fetch on every call costs more than the cipher itself.
const EVP_CIPHER* Aes256Ecb() {
  // Kept for the life of the process and never freed. A failed fetch leaves null, which RunCipher
  // tests for before use.
  static EVP_CIPHER* const cipher = EVP_CIPHER_fetch(nullptr, "AES-256-ECB", nullptr);
  return cipher;
}

BytesResult Failure(std::string reason) { return BytesResult{{}, std::move(reason)}; }

// One whole-message pass of AES-256-ECB; PKCS7 padding is OpenSSL's default.
BytesResult RunCipher(std::span<const std::uint8_t> key, std::span<const std::uint8_t> input,
                      bool encrypt) {
  if (key.size() != kAesKeyBytes) {
    return Failure("the AES key has " + std::to_string(key.size()) + " bytes instead of 32");
  }
  // OpenSSL takes and returns lengths as int; the block held back leaves room for the padding.
  if (input.size() > std::size_t(std::numeric_limits<int>::max()) - kAesBlockBytes) {
    return Failure("the input is too large to encipher");
  }
  // Only deciphering needs whole blocks. An empty plain text is fine and becomes one block of
  // padding, so a cipher text is never empty.
  if (!encrypt && (input.empty() || input.size() % kAesBlockBytes != 0)) {
    return Failure("the cipher text is not a whole number of 16-byte blocks");
  }
  CipherContext ctx(EVP_CIPHER_CTX_new());
  if (!ctx) return Failure("no cipher context could be made");
  if (!Aes256Ecb()) return Failure("AES-256-ECB is not available");
  if (EVP_CipherInit_ex(ctx.get(), Aes256Ecb(), nullptr, key.data(), nullptr, encrypt ? 1 : 0) != 1) {
    return Failure("the cipher could not be set up");
  }
  // Padding always adds 1 to 16 bytes, so the output can be a full block longer than the input.
  std::vector<std::uint8_t> out(input.size() + kAesBlockBytes);
  int written = 0;
  if (EVP_CipherUpdate(ctx.get(), out.data(), &written, input.data(), int(input.size())) != 1) {
    return Failure(encrypt ? "enciphering failed" : "deciphering failed");
  }
  int tail = 0;
  if (EVP_CipherFinal_ex(ctx.get(), out.data() + written, &tail) != 1) {
    return Failure(encrypt ? "enciphering failed"
                           : "the padding does not check out (wrong key or damaged text)");
  }
  // Enciphering 20 bytes writes 16 in the update and 16 in the final step, 32 in all. Deciphering
  // those 32 gives 16 and then 4, and the spare room is cut off.
  out.resize(std::size_t(written) + std::size_t(tail));
  return BytesResult{std::move(out), {}};
}

bool IsBase64Letter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
         c == '/';
}

}  // namespace

// Only a view: `text` must outlive the span.
std::span<const std::uint8_t> AsBytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

std::string AsText(std::span<const std::uint8_t> bytes) {
  return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

BytesResult AesEcbEncrypt(std::span<const std::uint8_t> key, std::span<const std::uint8_t> plain) {
  return RunCipher(key, plain, true);
}

BytesResult AesEcbDecrypt(std::span<const std::uint8_t> key, std::span<const std::uint8_t> cipher) {
  return RunCipher(key, cipher, false);
}

std::string Base64Encode(std::span<const std::uint8_t> bytes) {
  if (bytes.empty()) return {};
  // EVP_EncodeBlock writes 4 characters per 3 bytes, padded, plus a NUL, and no line breaks.
  std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
  const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), bytes.data(), int(bytes.size()));
  // Drops the NUL: 32 bytes need 44 characters, so the buffer holds 45 and is cut to 44.
  out.resize(n > 0 ? std::size_t(n) : 0);
  return out;
}

BytesResult Base64Decode(std::string_view text) {
  if (text.empty()) return BytesResult{};
  if (text.size() % 4 != 0) return Failure("Base64 text whose length is not a multiple of 4");
  if (text.size() > std::size_t(std::numeric_limits<int>::max())) return Failure("Base64 text too long");
  // At most two "=" count as padding; a third is left to the alphabet check, which refuses it.
  // "QQ==" has padding 2 and decodes to 3 bytes, of which 1 is kept.
  std::size_t padding = 0;
  while (padding < 2 && text[text.size() - 1 - padding] == '=') ++padding;
  // Needed because EVP_DecodeBlock by itself skips white space around the text instead of refusing
  // it.
  for (std::size_t i = 0; i < text.size() - padding; ++i) {
    if (!IsBase64Letter(text[i])) return Failure("a character outside the Base64 alphabet");
  }
  std::vector<std::uint8_t> out(text.size() / 4 * 3);
  const int n = EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(text.data()), int(text.size()));
  if (n < 0 || std::size_t(n) < padding) return Failure("malformed Base64 text");
  // EVP_DecodeBlock counts the padding as zero bytes; drop them.
  out.resize(std::size_t(n) - padding);
  return BytesResult{std::move(out), {}};
}

}  // namespace zw::crypto
