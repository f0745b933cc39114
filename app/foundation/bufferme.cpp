#include "foundation/bufferme.h"

#include <cstdio>
#include <set>

#include "foundation/app_context.h"
#include "foundation/build_settings.h"
#include "foundation/crypto.h"
#include "foundation/devicelog.h"
#include "foundation/text_readers.h"
#include "platform/platform.h"
#include "platform/platform_settings.h"

namespace zw {
namespace {

// Keys already said to hold an undecipherable text in this run.
std::set<std::string, std::less<>> undecipherable_reported;
bool bad_settings_key_reported = false;
bool bad_user_data_key_reported = false;
bool save_failure_reported = false;

PlatformSettings* Store() {
  Platform* platform = CurrentContext().platform;
  return platform ? platform->settings : nullptr;
}

const BuildSettings* Build() { return CurrentContext().settings; }

std::string_view FromBuildIfEmpty(const std::string& field, std::string BuildSettings::*member) {
  if (!field.empty()) return field;
  const BuildSettings* build = Build();
  return build ? std::string_view(build->*member) : std::string_view();
}

bool IsUtf8Continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// The first `count` characters (code points) of a UTF-8 text.
std::string_view FirstCharacters(std::string_view text, std::size_t count) {
  std::size_t i = 0;
  for (std::size_t seen = 0; i < text.size(); ++i) {
    if (IsUtf8Continuation(static_cast<unsigned char>(text[i]))) continue;
    if (seen == count) break;
    ++seen;
  }
  return text.substr(0, i);
}

bool IsValidUtf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t extra = 0;
    char32_t cp = 0;
    if (lead < 0x80) {
      ++i;
      continue;
    } else if ((lead & 0xE0) == 0xC0) {
      extra = 1;
      cp = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
      extra = 2;
      cp = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
      extra = 3;
      cp = lead & 0x07;
    } else {
      return false;
    }
    if (i + extra >= text.size()) return false;
    for (std::size_t k = 1; k <= extra; ++k) {
      const auto c = static_cast<unsigned char>(text[i + k]);
      if (!IsUtf8Continuation(c)) return false;
      cp = (cp << 6) | (c & 0x3F);
    }
    static constexpr char32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
    if (cp < kSmallest[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += extra + 1;
  }
  return true;
}

void SayOnce(bool& said, const std::string& message) {
  if (said) return;
  said = true;
  std::fprintf(stderr, "bufferme: %s\n", message.c_str());
}

// The AES key made of `text`: its first 32 characters as UTF-8 bytes, which
// must be exactly 32 bytes.
std::optional<std::string> CipherKeyOf(std::string_view text, std::string_view what, bool& reported) {
  std::string_view cut = FirstCharacters(text, crypto::kAesKeyBytes);
  if (cut.size() != crypto::kAesKeyBytes) {
    SayOnce(reported, std::string(what) + " is " + std::to_string(cut.size()) +
                                  " bytes long instead of 32; nothing is stored or read");
    return std::nullopt;
  }
  return std::string(cut);
}

std::optional<std::string> SettingsKey() {
  std::string joined(FromBuildIfEmpty(bufferme::clientkey, &BuildSettings::client_key));
  joined.append(FromBuildIfEmpty(bufferme::clientid, &BuildSettings::client_id));
  return CipherKeyOf(joined, "the settings key (client key and client id)",
                     bad_settings_key_reported);
}

std::optional<std::string> UserDataKey() {
  const BuildSettings* build = Build();
  return CipherKeyOf(build ? std::string_view(build->user_data_key) : std::string_view(),
                     "the user-data key", bad_user_data_key_reported);
}

std::string EncipherToBase64(const std::optional<std::string>& key, std::string_view plain) {
  if (!key) return {};
  crypto::BytesResult sealed = crypto::AesEcbEncrypt(crypto::AsBytes(*key), crypto::AsBytes(plain));
  if (!sealed.ok()) return {};
  return crypto::Base64Encode(sealed.bytes);
}

std::optional<std::string> DecipherFromBase64(const std::optional<std::string>& key, std::string_view text) {
  if (!key) return std::nullopt;
  crypto::BytesResult raw = crypto::Base64Decode(text);
  if (!raw.ok()) return std::nullopt;
  crypto::BytesResult opened = crypto::AesEcbDecrypt(crypto::AsBytes(*key), raw.bytes);
  if (!opened.ok()) return std::nullopt;
  std::string plain = crypto::AsText(opened.bytes);
  // A foreign key passes the padding check now and then; what comes out is not text.
  if (!IsValidUtf8(plain)) return std::nullopt;
  return plain;
}

std::string SwapOutOfBase64(std::string text) {
  for (char& c : text) {
    if (c == '+') c = '#';
    else if (c == '/') c = '$';
  }
  return text;
}

std::string SwapIntoBase64(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c == '#') c = '+';
    else if (c == '$') c = '/';
  }
  return out;
}

void ReportUndecipherable(std::string_view key) {
  if (undecipherable_reported.find(key) != undecipherable_reported.end()) return;
  undecipherable_reported.emplace(key);
  const std::string message =
      "bufferme: the stored value of \"" + std::string(key) + "\" cannot be deciphered; it reads as empty";
  std::fprintf(stderr, "%s\n", message.c_str());
  devicelog::Log(message);
}

void SaveNow(PlatformSettings& store) {
  if (store.Save()) return;
  const std::string message = "bufferme: saving the settings failed; the change is kept in memory";
  SayOnce(save_failure_reported, "saving the settings failed; changes are kept in memory until a save works");
  devicelog::Log(message);
}

}  // namespace

std::string bufferme::clientkey;
std::string bufferme::clientid;

std::string bufferme::Encrypt(std::string_view toEncrypt) { return EncipherToBase64(SettingsKey(), toEncrypt); }

std::optional<std::string> bufferme::TryDecrypt(std::string_view toDecrypt) {
  return DecipherFromBase64(SettingsKey(), toDecrypt);
}

std::string bufferme::Decrypt(std::string_view toDecrypt) { return TryDecrypt(toDecrypt).value_or(""); }

bool bufferme::HasKey(std::string_view key) {
  PlatformSettings* store = Store();
  const std::string name = Encrypt(key);
  return store && !name.empty() && store->HasKey(name);
}

std::string bufferme::GetString(const char* key) {
  return key ? GetString(std::string_view(key)) : std::string();
}

std::string bufferme::GetString(std::string_view key) {
  PlatformSettings* store = Store();
  const std::string name = Encrypt(key);
  if (!store || name.empty()) return {};
  const std::string stored = store->GetString(name, "");
  if (stored.empty()) return {};
  std::optional<std::string> plain = TryDecrypt(stored);
  if (!plain) {
    ReportUndecipherable(key);
    return {};
  }
  return std::move(*plain);
}

void bufferme::SetString(std::string_view key, std::string_view value) {
  PlatformSettings* store = Store();
  const std::string name = Encrypt(key);
  const std::string sealed = Encrypt(value);
  if (!store || name.empty() || sealed.empty()) return;
  store->SetString(name, sealed);
  SaveNow(*store);
}

void bufferme::SetStrings(const std::vector<std::pair<std::string, std::string>>& entries) {
  PlatformSettings* store = Store();
  if (!store || entries.empty()) return;
  for (const auto& [key, value] : entries) {
    const std::string name = Encrypt(key);
    const std::string sealed = Encrypt(value);
    if (name.empty() || sealed.empty()) return;  // no cipher key: nothing is written, as for SetString
    store->SetString(name, sealed);
  }
  SaveNow(*store);
}

void bufferme::SetStringNullSave(std::string_view key, const std::optional<std::string>& value) {
  if (value) SetString(key, *value);
}

void bufferme::SetStringNullSave(std::string_view key, const char* value) {
  if (value) SetString(key, value);
}

void bufferme::DeleteKey(std::string_view key) {
  PlatformSettings* store = Store();
  const std::string name = Encrypt(key);
  if (!store || name.empty()) return;
  store->DeleteKey(name);
  SaveNow(*store);
}

std::int32_t bufferme::GetInt(std::string_view key, std::int32_t i) {
  PlatformSettings* store = Store();
  const std::string name = Encrypt(key);
  if (!store || name.empty() || !store->HasKey(name)) return i;
  return store->GetInt(name, i);
}

void bufferme::SetInt(std::string_view key, std::int32_t value) {
  PlatformSettings* store = Store();
  const std::string name = Encrypt(key);
  if (!store || name.empty()) return;
  store->SetInt(name, value);
  SaveNow(*store);
}

float bufferme::GetFloat(std::string_view key) {
  PlatformSettings* store = Store();
  const std::string name = Encrypt(key);
  if (!store || name.empty()) return 0;
  return store->GetFloat(name, 0);
}

void bufferme::SetFloat(std::string_view key, float value) {
  PlatformSettings* store = Store();
  const std::string name = Encrypt(key);
  if (!store || name.empty()) return;
  store->SetFloat(name, value);
  SaveNow(*store);
}

std::string bufferme::Text_Encode(std::string_view text) {
  return SwapOutOfBase64(crypto::Base64Encode(crypto::AsBytes(text)));
}

std::string bufferme::Text_Decode(std::string_view text) {
  crypto::BytesResult raw = crypto::Base64Decode(SwapIntoBase64(text));
  return raw.ok() ? crypto::AsText(raw.bytes) : std::string();
}

std::string bufferme::UserData_Encode(std::string_view text) {
  return SwapOutOfBase64(EncipherToBase64(UserDataKey(), text));
}

std::string bufferme::UserData_Decode(std::string_view text) {
  return DecipherFromBase64(UserDataKey(), SwapIntoBase64(text)).value_or("");
}

std::string bufferme::GetClientId() {
  return ReplaceAll(ToLowerAscii(FromBuildIfEmpty(clientid, &BuildSettings::client_id)), "-", "_");
}

void bufferme::ResetForNewRun() {
  clientkey.clear();
  clientid.clear();
  undecipherable_reported.clear();
  bad_settings_key_reported = false;
  bad_user_data_key_reported = false;
  save_failure_reported = false;
}

}  // namespace zw
