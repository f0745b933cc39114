// The encrypted settings store. Every key name, and every text value, is
// enciphered before it reaches the platform settings: AES-256-ECB with PKCS7
// padding under the client key followed by the client id (32 bytes), written
// in standard Base64. The same plain text always gives the same enciphered
// text, which is how a key name is found again. Integers and floats are
// stored as they are under the enciphered key name. Every write is saved at
// once.
//
// A stored text that cannot be deciphered (damaged, or written under other
// keys) reads as absent (""); this is said once per key per run on stderr and
// in the device log. A failed save is said likewise; the value stays in
// memory and the next save writes it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/component.h"
#include "platform/component_registry.h"

namespace zw {

class bufferme : public Component {
  ZW_COMPONENT("bufferme")

 public:
  // The two parts of the cipher key. Empty means "the build setting"
  // (client_key, client_id), which is what a run normally uses.
  static std::string clientkey;
  static std::string clientid;

  static bool HasKey(std::string_view key);
  // "" for a null key, a missing entry, an empty text or one that cannot be deciphered.
  static std::string GetString(std::string_view key);
  static std::string GetString(const char* key);
  static void SetString(std::string_view key, std::string_view value);
  // As SetString; a value of none (nullopt or a null pointer) does nothing at all.
  static void SetStringNullSave(std::string_view key, const std::optional<std::string>& value);
  static void SetStringNullSave(std::string_view key, const char* value);
  // Several texts written together in one save, so that a stop in the middle
  // leaves either all of them or none. Pairs of key and value, in order.
  static void SetStrings(const std::vector<std::pair<std::string, std::string>>& entries);
  static void DeleteKey(std::string_view key);
  // The stored integer, or `i` when the key is not held.
  static std::int32_t GetInt(std::string_view key, std::int32_t i = 0);
  static void SetInt(std::string_view key, std::int32_t value);
  // The stored number, 0 when the key is not held.
  static float GetFloat(std::string_view key);
  static void SetFloat(std::string_view key, float value);

  // Base64 of the enciphered UTF-8 bytes. "" when the configured key is not
  // 32 bytes long (said once on stderr).
  static std::string Encrypt(std::string_view toEncrypt);
  // The deciphered text, or "" when `toDecrypt` is not valid Base64 of a
  // cipher text of this key.
  static std::string Decrypt(std::string_view toDecrypt);
  // As Decrypt, but tells a failure apart from an empty text.
  static std::optional<std::string> TryDecrypt(std::string_view toDecrypt);

  // Conversions that no flow calls. Text_*: Base64 of the UTF-8 bytes with
  // "+" written as "#" and "/" as "$". UserData_*: the same cipher and swap
  // under the user-data key (build setting user_data_key). Decoding a text
  // that does not decode gives "".
  static std::string Text_Encode(std::string_view text);
  static std::string Text_Decode(std::string_view text);
  static std::string UserData_Encode(std::string_view text);
  static std::string UserData_Decode(std::string_view text);
  // The client id in lower case with "-" replaced by "_".
  static std::string GetClientId();

  // Class-wide state back to that of a fresh run.
  static void ResetForNewRun();
};

}  // namespace zw
