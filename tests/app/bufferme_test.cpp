// The encrypted settings store: what reaches the platform settings, the
// round trips, saving, values that cannot be deciphered, failed saves and a
// restart on the SQLite settings file.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "foundation/bufferme.h"
#include "foundation/crypto.h"
#include "platform/desktop/sqlite_settings.h"
#include "shell/component_catalog.h"
#include "test_platform.h"

namespace zw {
namespace {

// Computed independently (openssl enc -aes-256-ecb -K <hex of the shipped
// client key and client id> -base64): the stored names earlier builds wrote.
constexpr const char* kEncipheredLogin = "gUikSNfOEPMMJmTju5KGsA==";
constexpr const char* kEncipheredPassword = "Bj1ro0HyNv7XojN9Jgorfb==";
constexpr const char* kEncipheredEmpty = "MYpvzhV16zNUMd4QnGCviA==";

// The fixture's platform member exists before the constructor body runs and outlives the
// destructor body, so both the registration and the reset find it alive. The reset matters because
// tests change the client key and id and leave them changed.
class BuffermeTest : public ::testing::Test {
 protected:
  BuffermeTest() {
    ComponentRegistry registry;
    RegisterStoreAndLogComponents(registry);
  }
  ~BuffermeTest() override { bufferme::ResetForNewRun(); }

  // Finds an entry by enciphering its plain name again, as the names in the settings are not
  // readable. Null means no such entry; otherwise the pointer leads into the settings' own
  // container, so read it before the next write.
  const MemorySettings::Value* Stored(std::string_view plain_key) {
    auto it = tp.settings.values().find(bufferme::Encrypt(plain_key));
    return it == tp.settings.values().end() ? nullptr : &it->second;
  }
  // Joins all log files as they are now, so a count made on the result covers everything the test
  // has logged so far. Files that cannot be read are skipped.
  std::string DeviceLogText() {
    std::string all;
    for (const std::string& name : tp.files.List("*.log")) {
      std::string text;
      if (tp.files.Read(name, text)) all += text;
    }
    return all;
  }

  testing::TestPlatform tp;
};

int Occurrences(const std::string& text, const std::string& part) {
  int n = 0;
  // The search moves on by one character, so overlapping matches count too: "aa" occurs twice in
  // "aaa".
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

TEST_F(BuffermeTest, CipherMatchesTheStoredFormatOfEarlierBuilds) {
  EXPECT_EQ(bufferme::Encrypt("login"), kEncipheredLogin);
  EXPECT_EQ(bufferme::Encrypt("password"), kEncipheredPassword);
  EXPECT_EQ(bufferme::Encrypt(""), kEncipheredEmpty);
  EXPECT_EQ(bufferme::Decrypt(kEncipheredPassword), "password");
}

// Padding adds 1 to 16 bytes, so a text that fills its blocks gains another one. 15 bytes become
// 16, which is 24 Base64 characters; 16 become 32, which is 44; 32 become 48, which is 64.
TEST_F(BuffermeTest, CipherTextLengthGrowsByWholeBlocks) {
  struct Case {
    std::string plain;
    std::size_t base64_length;
  };
  const Case cases[] = {
      {"", 24}, {"a", 24}, {"123456789012345", 24}, {"1234567890123456", 44},
      {std::string(31, 'x'), 44}, {std::string(32, 'x'), 64},
      {"שלום", 24},                   // 8 UTF-8 bytes
      {"שלום שלום", 44},              // 17 UTF-8 bytes
  };
  for (const Case& c : cases) {
    const std::string sealed = bufferme::Encrypt(c.plain);
    EXPECT_EQ(sealed.size(), c.base64_length) << c.plain;
    EXPECT_EQ(bufferme::Decrypt(sealed), c.plain);
  }
}

TEST_F(BuffermeTest, KeyNamesAndTextValuesAreEncipheredNumbersAreNot) {
  bufferme::SetString("login", "driver7");
  bufferme::SetInt("curmonth_cnt", 12);
  bufferme::SetFloat("ratio", 2.5f);

  EXPECT_FALSE(tp.settings.HasKey("login"));
  ASSERT_TRUE(tp.settings.HasKey(kEncipheredLogin));
  const std::string stored = tp.settings.GetString(kEncipheredLogin);
  EXPECT_NE(stored, "driver7");
  EXPECT_EQ(bufferme::Decrypt(stored), "driver7");
  ASSERT_NE(Stored("curmonth_cnt"), nullptr);
  // std::get throws when the variant holds another type, so this also checks that the number was
  // stored as a 32-bit integer and not as text.
  EXPECT_EQ(std::get<std::int32_t>(*Stored("curmonth_cnt")), 12);
  ASSERT_NE(Stored("ratio"), nullptr);
  EXPECT_EQ(std::get<float>(*Stored("ratio")), 2.5f);

  EXPECT_EQ(bufferme::GetString("login"), "driver7");
  EXPECT_EQ(bufferme::GetInt("curmonth_cnt", -1), 12);
  EXPECT_EQ(bufferme::GetFloat("ratio"), 2.5f);
}

TEST_F(BuffermeTest, EveryWriteIsSavedAtOnce) {
  bufferme::SetString("login", "a");
  EXPECT_EQ(tp.settings.save_count, 1);
  bufferme::SetInt("n", 1);
  bufferme::SetFloat("f", 1);
  bufferme::DeleteKey("login");
  // One save for each of the four calls: the text, the integer, the float and the deletion.
  EXPECT_EQ(tp.settings.save_count, 4);
  EXPECT_EQ(tp.settings.saved().count(kEncipheredLogin), 0u);
  EXPECT_EQ(tp.settings.saved().count(bufferme::Encrypt("n")), 1u);
  EXPECT_FALSE(bufferme::HasKey("login"));
}

TEST_F(BuffermeTest, EmptyAndMissingEntries) {
  bufferme::SetString("personal", "");
  // Reading gives empty text both for a stored empty value and for a missing entry; only HasKey
  // tells them apart.
  EXPECT_TRUE(bufferme::HasKey("personal"));
  EXPECT_EQ(bufferme::GetString("personal"), "");

  EXPECT_FALSE(bufferme::HasKey("never"));
  EXPECT_EQ(bufferme::GetString("never"), "");
  EXPECT_EQ(bufferme::GetInt("never", 17), 17);
  EXPECT_EQ(bufferme::GetInt("never"), 0);
  EXPECT_EQ(bufferme::GetFloat("never"), 0.0f);
  EXPECT_EQ(bufferme::GetString(static_cast<const char*>(nullptr)), "");

  bufferme::SetInt("zero", 0);
  EXPECT_TRUE(bufferme::HasKey("zero"));
  EXPECT_EQ(bufferme::GetInt("zero", 5), 0) << "a stored 0 is not the default";
}

TEST_F(BuffermeTest, NullSaveWithNoValueTouchesNothing) {
  bufferme::SetString("lastgiftamount", "30");
  const int saves = tp.settings.save_count;
  bufferme::SetStringNullSave("lastgiftamount", std::nullopt);
  bufferme::SetStringNullSave("lastgiftamount", static_cast<const char*>(nullptr));
  EXPECT_EQ(tp.settings.save_count, saves);
  EXPECT_EQ(bufferme::GetString("lastgiftamount"), "30");

  bufferme::SetStringNullSave("lastgiftamount", std::optional<std::string>("45"));
  EXPECT_EQ(bufferme::GetString("lastgiftamount"), "45");
  bufferme::SetStringNullSave("lastgiftamount", "50");
  EXPECT_EQ(bufferme::GetString("lastgiftamount"), "50");
  // The two calls without a value added no save, the two with a value one each.
  EXPECT_EQ(tp.settings.save_count, saves + 2);
}

TEST_F(BuffermeTest, UndecipherableTextReadsAsEmptyAndIsReportedOncePerKey) {
  // A value written under other keys, damaged Base64, and Base64 that is not
  // a whole number of blocks.
  bufferme::clientkey = "FOREIGN-KEY-000000";
  // The name of an entry is enciphered with the same key as its value. The foreign key is
  // therefore dropped right after sealing the value; otherwise the name would be foreign too, and
  // the read would find no entry instead of an undecipherable one. Its 18 characters and the 14 of
  // the client id make up the 32 that a key needs.
  const std::string foreign = bufferme::Encrypt("secret");
  bufferme::clientkey.clear();
  tp.settings.SetString(bufferme::Encrypt("login"), foreign);
  tp.settings.SetString(bufferme::Encrypt("password"), "%%%not base64%%%");
  tp.settings.SetString(bufferme::Encrypt("personal"), "QUJD");
  // Deciphers under the right key, but to bytes that are no UTF-8 text.
  const std::string settings_key = tp.build.client_key + tp.build.client_id;
  // Sealed with the crypto functions directly, under the key that the settings use, so the
  // deciphering itself succeeds and only the check for UTF-8 can turn the value down.
  crypto::BytesResult not_text = crypto::AesEcbEncrypt(crypto::AsBytes(settings_key), crypto::AsBytes("\xff\xfe ok"));
  ASSERT_TRUE(not_text.ok());
  tp.settings.SetString(bufferme::Encrypt("lastvalidlogin"), crypto::Base64Encode(not_text.bytes));

  ::testing::internal::CaptureStderr();
  // The second round reads the same damaged entries again and must add no further report.
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(bufferme::GetString("login"), "");
    EXPECT_EQ(bufferme::GetString("password"), "");
    EXPECT_EQ(bufferme::GetString("personal"), "");
    EXPECT_EQ(bufferme::GetString("lastvalidlogin"), "");
  }
  const std::string console = ::testing::internal::GetCapturedStderr();
  // The quotes are part of the search: without them "login" would also be counted inside
  // "lastvalidlogin".
  for (const char* key : {"\"login\"", "\"password\"", "\"personal\"", "\"lastvalidlogin\""}) {
    EXPECT_EQ(Occurrences(console, key), 1) << console;
    EXPECT_EQ(Occurrences(DeviceLogText(), key), 1) << DeviceLogText();
  }
  EXPECT_EQ(console.find("secret"), std::string::npos);
  EXPECT_TRUE(bufferme::HasKey("login")) << "the entry itself is left as it is";

  // Writing the key again repairs it.
  bufferme::SetString("login", "driver7");
  EXPECT_EQ(bufferme::GetString("login"), "driver7");
  EXPECT_EQ(bufferme::Decrypt("%%%"), "");
  // Decrypt answers a failure with empty text, which is also a valid value; TryDecrypt answers
  // with nothing. Empty input is a failure, because even an empty text is sealed into a whole
  // block.
  EXPECT_EQ(bufferme::TryDecrypt(""), std::nullopt);
}

TEST_F(BuffermeTest, FailedSaveKeepsTheValueInMemoryAndIsLogged) {
  tp.settings.fail_saves = true;
  ::testing::internal::CaptureStderr();
  bufferme::SetString("login", "driver7");
  bufferme::SetInt("curmonth_nr", 3);
  const std::string console = ::testing::internal::GetCapturedStderr();
  // Two writes failed: the console is told once, the device log both times.
  EXPECT_EQ(Occurrences(console, "saving the settings failed"), 1) << console;
  EXPECT_EQ(Occurrences(DeviceLogText(), "saving the settings failed"), 2);
  EXPECT_EQ(bufferme::GetString("login"), "driver7");
  EXPECT_TRUE(tp.settings.saved().empty());

  tp.settings.fail_saves = false;
  // Saving writes the whole set of values and not just the changed one, so a write to another key
  // also brings the kept login to storage.
  bufferme::SetInt("curmonth_cnt", 1);
  EXPECT_EQ(tp.settings.saved().count(kEncipheredLogin), 1u) << "the next save writes the kept change";
}

TEST_F(BuffermeTest, CipherKeyIsCutTo32CharactersAndRefusedWhenShorter) {
  const std::string shipped = bufferme::Encrypt("login");
  bufferme::clientkey = "ABCDEFGHIJKLMNOPQRSTUVWXYZ012";  // 29 characters
  bufferme::clientid = "345EXTRA";                     // only "345" fits
  // The key is the client key followed by the client id, 29 + 8 = 37 characters here, of which the
  // first 32 count. Dropping "EXTRA" must therefore give the same cipher text.
  const std::string cut = bufferme::Encrypt("login");
  bufferme::clientid = "345";
  EXPECT_EQ(bufferme::Encrypt("login"), cut);
  EXPECT_NE(cut, shipped);

  // A key shorter than 32 bytes stores nothing rather than colliding entries.
  bufferme::clientkey = "SHORT";
  ::testing::internal::CaptureStderr();
  // "SHORT" and "345" make only 8 characters, so there is no usable key and the result is empty.
  EXPECT_EQ(bufferme::Encrypt("login"), "");
  bufferme::SetString("login", "a");
  bufferme::SetInt("n", 1);
  EXPECT_FALSE(bufferme::HasKey("login"));
  // This key was never written. If entries were stored under the empty name, every key would share
  // that one entry and this would be true.
  EXPECT_FALSE(bufferme::HasKey("other"));
  EXPECT_EQ(bufferme::GetInt("n", 9), 9);
  const std::string console = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(Occurrences(console, "instead of 32"), 1) << console;
  EXPECT_TRUE(tp.settings.values().empty());
}

TEST_F(BuffermeTest, StoredNamesFollowTheCipherKey) {
  bufferme::SetString("login", "first");
  bufferme::clientkey = "ABCDEFGHIJKLMNOPQRSTUVWXYZ012345";
  // The client key already fills all 32 characters, so this id has no effect on the cipher.
  bufferme::clientid = "X";
  // Under another key the name is another: the earlier entry is not found.
  EXPECT_FALSE(bufferme::HasKey("login"));
  bufferme::SetString("login", "second");
  EXPECT_EQ(bufferme::GetString("login"), "second");
  // With both overrides empty, the key of the build applies again and the first entry is found
  // under its old name.
  bufferme::clientkey.clear();
  bufferme::clientid.clear();
  EXPECT_EQ(bufferme::GetString("login"), "first");
  // Compares addresses, not contents: the name enciphered now must lead to the very entry stored
  // under the known name.
  EXPECT_EQ(Stored("login"), &tp.settings.values().find(kEncipheredLogin)->second);
}

// A lookup enciphers the plain name anew, so the cipher may contain nothing random or tied to one
// run. Otherwise entries saved by an earlier run could not be found.
TEST_F(BuffermeTest, SameStoredNameInEveryRun) {
  const std::string first = bufferme::Encrypt("lastvalidlogin");
  testing::TestPlatform another_run;
  ComponentRegistry registry;
  RegisterStoreAndLogComponents(registry);
  EXPECT_EQ(bufferme::Encrypt("lastvalidlogin"), first);
}

TEST_F(BuffermeTest, ValuesSurviveARestartOnTheSqliteSettingsFile) {
  const std::string path = (tp.folder / "settings.db").string();
  {
    std::string error;
    auto sqlite = SqliteSettings::Open(path, error);
    ASSERT_NE(sqlite, nullptr) << error;
    tp.platform.settings = sqlite.get();
    bufferme::SetString("login", "driver7");
    bufferme::SetString("שם", "ערך");
    bufferme::SetInt("curmonth_cnt", -4);
    bufferme::SetFloat("ratio", 0.25f);
    bufferme::SetString("gone", "x");
    bufferme::DeleteKey("gone");
    // The platform only borrows the settings object, which is destroyed at the end of this block,
    // so the pointer must be put back first. Closing it here also makes the checks below read from
    // the file and not from memory.
    tp.platform.settings = &tp.settings;
  }
  std::string error;
  auto reopened = SqliteSettings::Open(path, error);
  ASSERT_NE(reopened, nullptr) << error;
  tp.platform.settings = reopened.get();
  EXPECT_EQ(bufferme::GetString("login"), "driver7");
  EXPECT_EQ(bufferme::GetString("שם"), "ערך");
  EXPECT_EQ(bufferme::GetInt("curmonth_cnt", 0), -4);
  EXPECT_EQ(bufferme::GetFloat("ratio"), 0.25f);
  EXPECT_FALSE(bufferme::HasKey("gone"));
  EXPECT_FALSE(reopened->HasKey("login"));
  // Put back before the reopened settings are destroyed, as the fixture's reset runs after the
  // test body has ended.
  tp.platform.settings = &tp.settings;
}

// This is plain Base64 without a cipher, with '#' for '+' and '$' for '/'. The bytes fb ff split
// into the six-bit values 62, 63 and 60, which standard Base64 writes as "+/8=" and this one as
// "#$8=".
TEST_F(BuffermeTest, TextConversionsSwapTheBase64Symbols) {
  struct Case {
    std::string plain;
    std::string encoded;
  };
  const Case cases[] = {
      {"", ""},
      {"Man", "TWFu"},
      {"Ma", "TWE="},
      {"\xfb\xff", "#$8="},
      {"\xff\xfe\xfd", "$$79"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(bufferme::Text_Encode(c.plain), c.encoded);
    EXPECT_EQ(bufferme::Text_Decode(c.encoded), c.plain);
  }
  // Decoding is strict: missing, early or surplus padding and any white space give empty text,
  // never the part that could be read.
  for (const char* malformed : {"TWF", "T=Fu", "TW\nFu", "TWE===", "TW E"}) {
    EXPECT_EQ(bufferme::Text_Decode(malformed), "") << malformed;
  }
}

TEST_F(BuffermeTest, UserDataConversionsUseTheSecondKey) {
  for (const std::string& plain : std::vector<std::string>{"", "plate 12-345-67", "שלום", std::string(40, 'z')}) {
    const std::string encoded = bufferme::UserData_Encode(plain);
    EXPECT_EQ(encoded.find_first_of("+/"), std::string::npos);
    EXPECT_EQ(bufferme::UserData_Decode(encoded), plain);
    std::string as_base64 = encoded;
    // Puts the standard symbols back, so that the two checks below can fail only over the key and
    // not over the alphabet.
    for (char& c : as_base64) c = c == '#' ? '+' : c == '$' ? '/' : c;
    EXPECT_NE(as_base64, bufferme::Encrypt(plain)) << "another key than the settings key";
    EXPECT_EQ(bufferme::Decrypt(as_base64), "");
  }
  EXPECT_EQ(bufferme::UserData_Decode("garbage"), "");
}

TEST_F(BuffermeTest, ClientIdForDisplayIsLowerCaseWithUnderscores) {
  EXPECT_EQ(bufferme::GetClientId(), "zw_device_26a1");
  bufferme::clientid = "AB-CD_9";
  EXPECT_EQ(bufferme::GetClientId(), "ab_cd_9");
}

TEST_F(BuffermeTest, CryptoRejectsWrongKeysAndBlockLengths) {
  const std::string key(32, 'k');
  EXPECT_FALSE(crypto::AesEcbEncrypt(crypto::AsBytes("short key"), crypto::AsBytes("x")).ok());
  EXPECT_FALSE(crypto::AesEcbDecrypt(crypto::AsBytes(key), crypto::AsBytes("fifteen bytes!!")).ok());
  // Even an empty text is sealed into one block, so no bytes at all is as wrong as a partial
  // block.
  EXPECT_FALSE(crypto::AesEcbDecrypt(crypto::AsBytes(key), {}).ok());
  crypto::BytesResult sealed = crypto::AesEcbEncrypt(crypto::AsBytes(key), crypto::AsBytes("hello"));
  ASSERT_TRUE(sealed.ok()) << sealed.error;
  // "hello" fits in a single block, so changing one byte scrambles the whole block when it is
  // deciphered, its padding included.
  sealed.bytes.back() ^= 0x5a;  // damages the padding block
  EXPECT_FALSE(crypto::AesEcbDecrypt(crypto::AsBytes(key), sealed.bytes).ok());
}

}  // namespace
}  // namespace zw
