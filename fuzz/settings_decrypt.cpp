// Decrypt of the settings store: the input as a stored value (mostly not
// Base64), and the input Base64-encoded (a cipher text of the wrong length
// or padding), both deciphered under the shipped settings key.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "foundation/bufferme.h"
#include "foundation/crypto.h"
#include "test_platform.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static zw::testing::TestPlatform tp;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  (void)zw::bufferme::TryDecrypt(text);
  (void)zw::bufferme::Decrypt(zw::crypto::Base64Encode(std::span<const std::uint8_t>(data, size)));
  (void)zw::bufferme::Text_Decode(text);
  (void)zw::bufferme::UserData_Decode(text);
  return 0;
}
