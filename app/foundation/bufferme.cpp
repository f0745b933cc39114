/*
 * Keeps the application's settings in the platform's store under enciphered names. Text values are
 * enciphered as well, while integers and floats are stored as they are. The cipher key comes from
 * the client key and client id, and both it and the enciphered names are remembered until one of
 * those parts changes. Without a store or a usable key, writes do nothing and reads give their
 * default. Changes are saved at once, in one save for a batch. Separate functions encode texts for
 * use outside the store.
 */
#include "foundation/bufferme.h"

#include <cstdio>
#include <map>
#include <set>

#include "foundation/app_context.h"
#include "foundation/build_settings.h"
#include "foundation/crypto.h"
#include "foundation/devicelog.h"
#include "platform/platform.h"
#include "platform/platform_settings.h"

namespace zw {
namespace {

// Keys already said to hold an undecipherable text in this run.
std::set<std::string, std::less<>> undecipherable_reported;
// Each complaint is printed once per run; ResetForNewRun lowers these flags again.
bool bad_settings_key_reported = false;
bool bad_user_data_key_reported = false;
bool save_failure_reported = false;

// Null until the application context has a platform, so callers check it before use.
PlatformSettings* Store() {
  Platform* platform = CurrentContext().platform;
  return platform ? platform->settings : nullptr;
}

const BuildSettings* Build() { return CurrentContext().settings; }

// The result is a view into `field` or the build settings, not a copy: it must not outlive a
// change to either, and `field` must not be a temporary.
std::string_view FromBuildIfEmpty(const std::string& field, std::string BuildSettings::*member) {
  if (!field.empty()) return field;
  const BuildSettings* build = Build();
  return build ? std::string_view(build->*member) : std::string_view();
}

// Continuation bytes have the form 10xxxxxx; the mask keeps the two top bits.
bool IsUtf8Continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// The first `count` characters (code points) of a UTF-8 text.
std::string_view FirstCharacters(std::string_view text, std::size_t count) {
  std::size_t i = 0;
  for (std::size_t seen = 0; i < text.size(); ++i) {
    if (IsUtf8Continuation(static_cast<unsigned char>(text[i]))) continue;
    // Stops at the start of the character after the last wanted one, so that one keeps all its
    // bytes. With count 1, a two-byte letter followed by "x" gives both bytes of the letter.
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
    // i + extra is the index of the character's last byte, so a text cut off inside a character is
    // refused.
    if (i + extra >= text.size()) return false;
    for (std::size_t k = 1; k <= extra; ++k) {
      const auto c = static_cast<unsigned char>(text[i + k]);
      if (!IsUtf8Continuation(c)) return false;
      cp = (cp << 6) | (c & 0x3F);
    }
    // Indexed by the number of continuation bytes: the smallest code point that needs that length.
    // The bytes C0 80 give 0, below 0x80, and are refused as an overlong form. Surrogates and
    // values above 0x10FFFF are refused too.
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
  // The cut counts characters but the check counts bytes. A shorter text is refused, not padded,
  // and 32 characters of which one takes two bytes make 33 bytes and are refused as well.
  std::string_view cut = FirstCharacters(text, crypto::kAesKeyBytes);
  if (cut.size() != crypto::kAesKeyBytes) {
    SayOnce(reported, std::string(what) + " is " + std::to_string(cut.size()) +
                                  " bytes long instead of 32; nothing is stored or read");
    return std::nullopt;
  }
  return std::string(cut);
}

// The settings key, made again only when one of its parts changed: every
// read and write of a setting needs it.
struct SettingsKeyMemo {
  // Tells "not made yet" from "made of empty parts". Without it, an empty client key and id would
  // match the fresh memo and the unusable key would go unreported.
  bool made = false;
  std::string client_key;
  std::string client_id;
  std::optional<std::string> key;
};
SettingsKeyMemo settings_key_memo;

// Returns a reference into the memo, whose content a later call may replace when the client key or
// id has changed.
const std::optional<std::string>& SettingsKey() {
  SettingsKeyMemo& memo = settings_key_memo;
  const std::string_view client_key = FromBuildIfEmpty(bufferme::clientkey, &BuildSettings::client_key);
  const std::string_view client_id = FromBuildIfEmpty(bufferme::clientid, &BuildSettings::client_id);
  if (!memo.made || client_key != memo.client_key || client_id != memo.client_id) {
    // The client key comes first and the id fills what is left of the 32 characters: after a key
    // of 20 characters, only the first 12 of the id count. Changing the order would make stored
    // settings unreadable.
    std::string joined(client_key);
    joined.append(client_id);
    memo.key = CipherKeyOf(joined, "the settings key (client key and client id)", bad_settings_key_reported);
    memo.client_key = client_key;
    memo.client_id = client_id;
    memo.made = true;
  }
  return memo.key;
}

// Depends on the build settings alone, so setting clientkey or clientid doesn't affect it.
std::optional<std::string> UserDataKey() {
  const BuildSettings* build = Build();
  return CipherKeyOf(build ? std::string_view(build->user_data_key) : std::string_view(),
                     "the user-data key", bad_user_data_key_reported);
}

// Empty means failure, whether for a missing key or a failed cipher; writers take it as a sign to
// store nothing.
std::string EncipherToBase64(const std::optional<std::string>& key, std::string_view plain) {
  if (!key) return {};
  // ECB mode uses no random start value, so the same text under the same key gives the same
  // result. Looking up a setting by its enciphered name depends on this.
  crypto::BytesResult sealed = crypto::AesEcbEncrypt(crypto::AsBytes(*key), crypto::AsBytes(plain));
  if (!sealed.ok()) return {};
  return crypto::Base64Encode(sealed.bytes);
}

// Gives nullopt at each failing step, so that a caller can tell a failure from a text that is
// really empty.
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

// "a+b/" becomes "a#b$". Base64 itself uses neither # nor $, so SwapIntoBase64 can undo the change
// without doubt.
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

// Remembers each key by its plain name, so a setting that is read again and again is reported
// once.
void ReportUndecipherable(std::string_view key) {
  if (undecipherable_reported.find(key) != undecipherable_reported.end()) return;
  undecipherable_reported.emplace(key);
  const std::string message =
      "bufferme: the stored value of \"" + std::string(key) + "\" cannot be deciphered; it reads as empty";
  std::fprintf(stderr, "%s\n", message.c_str());
  devicelog::Log(message);
}

// The enciphered key names, each made once under the cipher key it was made
// with: every read and write of a setting names its key, and enciphering
// the same few names again each time cost more than the stores themselves.
// The settings are used from the main thread only.
struct NameCipherMemo {
  std::string key;
  std::map<std::string, std::string, std::less<>> names;
};
NameCipherMemo name_memo;
constexpr std::size_t kMostMemoNames = 512;  // per-user names are keys too

std::string EncipherName(std::string_view name) {
  const std::optional<std::string>& key = SettingsKey();
  if (!key) return {};
  // Names made under another cipher key would point at other entries, so they are all dropped when
  // the key changes.
  if (name_memo.key != *key) {
    name_memo.names.clear();
    name_memo.key = *key;
  }
  if (const auto it = name_memo.names.find(name); it != name_memo.names.end()) return it->second;
  std::string sealed = EncipherToBase64(key, name);
  // A failure is not remembered, so the next call tries again.
  if (!sealed.empty()) {
    // A full memo is emptied as a whole; the names are then enciphered again as they are needed,
    // and nothing stored is lost.
    if (name_memo.names.size() >= kMostMemoNames) name_memo.names.clear();
    name_memo.names.emplace(std::string(name), sealed);
  }
  return sealed;
}

// A failed save is printed once per run but written to the device log each time. The caller isn't
// told.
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

// Turns a failure into an empty text; use TryDecrypt where the difference matters.
std::string bufferme::Decrypt(std::string_view toDecrypt) { return TryDecrypt(toDecrypt).value_or(""); }

// Says only that an entry exists: its text may still be undecipherable and read as empty.
bool bufferme::HasKey(std::string_view key) {
  PlatformSettings* store = Store();
  const std::string name = EncipherName(key);
  return store && !name.empty() && store->HasKey(name);
}

std::string bufferme::GetString(const char* key) {
  // A string_view must not be built from a null pointer, so null is answered here with an empty
  // text.
  return key ? GetString(std::string_view(key)) : std::string();
}

std::string bufferme::GetString(std::string_view key) {
  PlatformSettings* store = Store();
  const std::string name = EncipherName(key);
  if (!store || name.empty()) return {};
  const std::string stored = store->GetString(name, "");
  // A missing entry comes back as the empty default and ends here, so it isn't reported as
  // undecipherable.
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
  const std::string name = EncipherName(key);
  const std::string sealed = Encrypt(value);
  // Checked before the store is touched, so a value that could not be enciphered leaves the old
  // one in place.
  if (!store || name.empty() || sealed.empty()) return;
  store->SetString(name, sealed);
  SaveNow(*store);
}

void bufferme::SetStrings(const std::vector<std::pair<std::string, std::string>>& entries) {
  PlatformSettings* store = Store();
  if (!store || entries.empty()) return;
  for (const auto& [key, value] : entries) {
    const std::string name = EncipherName(key);
    const std::string sealed = Encrypt(value);
    if (name.empty() || sealed.empty()) return;  // no cipher key: nothing is written, as for SetString
    store->SetString(name, sealed);
  }
  // One save for all entries, where calling SetString for each would save every time.
  SaveNow(*store);
}

// No value means "leave the stored one as it is"; it doesn't delete the key.
void bufferme::SetStringNullSave(std::string_view key, const std::optional<std::string>& value) {
  if (value) SetString(key, *value);
}

void bufferme::SetStringNullSave(std::string_view key, const char* value) {
  if (value) SetString(key, value);
}

void bufferme::DeleteKey(std::string_view key) {
  PlatformSettings* store = Store();
  const std::string name = EncipherName(key);
  if (!store || name.empty()) return;
  store->DeleteKey(name);
  SaveNow(*store);
}

// Returns `i` when there is no store, no usable cipher key or no such entry.
std::int32_t bufferme::GetInt(std::string_view key, std::int32_t i) {
  PlatformSettings* store = Store();
  const std::string name = EncipherName(key);
  if (!store || name.empty() || !store->HasKey(name)) return i;
  return store->GetInt(name, i);
}

void bufferme::SetInt(std::string_view key, std::int32_t value) {
  PlatformSettings* store = Store();
  const std::string name = EncipherName(key);
  if (!store || name.empty()) return;
  store->SetInt(name, value);
  SaveNow(*store);
}

// A missing entry reads as 0, so it can't be told from a stored 0 without HasKey.
float bufferme::GetFloat(std::string_view key) {
  PlatformSettings* store = Store();
  const std::string name = EncipherName(key);
  if (!store || name.empty()) return 0;
  return store->GetFloat(name, 0);
}

void bufferme::SetFloat(std::string_view key, float value) {
  PlatformSettings* store = Store();
  const std::string name = EncipherName(key);
  if (!store || name.empty()) return;
  store->SetFloat(name, value);
  SaveNow(*store);
}

// Uses no key: this is plain Base64 with two characters swapped, which Text_Decode reverses.
std::string bufferme::Text_Encode(std::string_view text) {
  return SwapOutOfBase64(crypto::Base64Encode(crypto::AsBytes(text)));
}

std::string bufferme::Text_Decode(std::string_view text) {
  crypto::BytesResult raw = crypto::Base64Decode(SwapIntoBase64(text));
  // Malformed input gives an empty text, the same as an encoded empty one.
  return raw.ok() ? crypto::AsText(raw.bytes) : std::string();
}

// Enciphers with the user-data key, not the settings key, so the result can't be exchanged with
// that of Encrypt. Without a usable key it is empty.
std::string bufferme::UserData_Encode(std::string_view text) {
  return SwapOutOfBase64(EncipherToBase64(UserDataKey(), text));
}

std::string bufferme::UserData_Decode(std::string_view text) {
  return DecipherFromBase64(UserDataKey(), SwapIntoBase64(text)).value_or("");
}

// Only ASCII capitals and hyphens change: "AB-12" becomes "ab_12". The stored id keeps its form,
// which the settings key is made from.
std::string bufferme::GetClientId() {
  std::string id(FromBuildIfEmpty(clientid, &BuildSettings::client_id));
  for (char& c : id) {
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    else if (c == '-') c = '_';
  }
  return id;
}

void bufferme::ResetForNewRun() {
  clientkey.clear();
  clientid.clear();
  undecipherable_reported.clear();
  bad_settings_key_reported = false;
  bad_user_data_key_reported = false;
  save_failure_reported = false;
  name_memo = {};
  // Must go together with the flags above: a remembered unusable key would not be made again, so
  // the new run would not report it.
  settings_key_memo = {};
}

}  // namespace zw
