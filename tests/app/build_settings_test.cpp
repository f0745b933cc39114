// Build settings: the shipped file, overrides key by key, and malformed files.
#include <gtest/gtest.h>

#include <string>

#include "foundation/build_settings.h"

namespace zw {
namespace {

// Checks how BuildSettings is filled from JSON, either from a file path or from text given
// directly. Both loaders return an empty string on success and otherwise an error message, so each
// test compares or searches that string. They write into the object they are handed, which lets
// one source be laid over another by calling them in turn. The order of calls therefore decides
// which value wins.
TEST(BuildSettingsTest, TheShippedFileHoldsEverySetting) {
  BuildSettings s;
  ASSERT_EQ(ApplySettingsFile(s, std::string(ZW_RESOURCE_DIR) + "/build_settings.json"), "");
  for (const std::string* v : {&s.production_api_url, &s.test_api_url, &s.public_web_site, &s.test_web_site,
                               &s.web_domain, &s.server_host_word, &s.contact_email, &s.client_key, &s.client_id}) {
    EXPECT_FALSE(v->empty());
  }
  // The settings store's key: 18 + 14 characters of its alphabets make exactly 32 bytes.
  EXPECT_EQ(s.client_key.size(), 18u);
  EXPECT_EQ(s.client_id.size(), 14u);
  EXPECT_EQ(s.client_key.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-"), std::string::npos);
  EXPECT_EQ(s.client_id.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-_"), std::string::npos);
  EXPECT_EQ(s.user_data_key.size(), 32u);
  EXPECT_NE(s.production_api_url, s.test_api_url);
  // The real camera devices and the phone sensor's quarter turn unless a run says otherwise.
  EXPECT_EQ(s.camera_folder, "");
  EXPECT_EQ(s.camera_rotation, 90);
}

TEST(BuildSettingsTest, AnOverrideReplacesOnlyTheKeysItNames) {
  BuildSettings s;
  ASSERT_EQ(ApplySettingsText(s, R"({"production_api_url": "http://a", "test_api_url": "http://b"})", "base"), "");
  ASSERT_EQ(ApplySettingsText(s, R"({"production_api_url": "http://c", "camera_folder": "/tmp/cam"})", "override"), "");
  EXPECT_EQ(s.production_api_url, "http://c");
  // The second text does not name this key, so the value from the first one must survive.
  EXPECT_EQ(s.test_api_url, "http://b");
  // The lookup by key name and the struct field must agree on the same setting.
  EXPECT_EQ(s.Text("camera_folder"), "/tmp/cam");
  EXPECT_EQ(s.camera_folder, "/tmp/cam");
  // Neither text has named the rotation yet, so this is the value a fresh BuildSettings starts
  // with.
  EXPECT_EQ(s.camera_rotation, 90);
  ASSERT_EQ(ApplySettingsText(s, R"({"camera_rotation": 270})", "override"), "");
  EXPECT_EQ(s.camera_rotation, 270);
  EXPECT_EQ(s.Text("absent", "fallback"), "fallback");
}

TEST(BuildSettingsTest, MalformedFilesAreReportedWithPathAndLine) {
  struct Case {
    const char* text;
    const char* expected;
  };
  const Case cases[] = {
      {"{\n  \"production_api_url\": \"x\",\n  oops\n}", "user.json is not valid JSON (line 3)"},
      {"[1, 2]", "user.json does not hold a JSON object"},
      {"{\"client_key\": 5}", "\"client_key\" must be a text"},
      {"{\"camera_rotation\": 45}", "\"camera_rotation\" must be 0, 90, 180 or 270"},
      {"{\"camera_rotation\": \"90\"}", "\"camera_rotation\" must be 0, 90, 180 or 270"},
      {"{\"camera_rotation\": 360}", "\"camera_rotation\" must be 0, 90, 180 or 270"},
  };
  for (const Case& c : cases) {
    BuildSettings s;
    const std::string error = ApplySettingsText(s, c.text, "/home/u/user.json");
    EXPECT_NE(error.find(c.expected), std::string::npos) << error;
    EXPECT_NE(error.find("/home/u/user.json"), std::string::npos);
  }
  BuildSettings s;
  EXPECT_NE(ApplySettingsFile(s, "/nonexistent/settings.json").find("/nonexistent/settings.json"), std::string::npos);
}

}  // namespace
}  // namespace zw
