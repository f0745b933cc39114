/*
 * Builds up the settings by laying JSON files over one BuildSettings object, so that a key in a
 * later file replaces the value from an earlier one. LoadBuildSettings picks the paths and their
 * order, ApplySettingsFile reads one file into memory, and ApplySettingsText parses, checks and
 * stores its keys. Errors travel back as texts, and a bad file does not keep the next one from
 * being applied.
 */
#include "foundation/build_settings.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace zw {
namespace {

struct Known {
  const char* key;
  std::string BuildSettings::*member;
};

// Ties a JSON key to the text field it fills. A key without a row here still lands in `all`, but
// no field receives it.
const Known kKnown[] = {
    {"production_api_url", &BuildSettings::production_api_url},
    {"test_api_url", &BuildSettings::test_api_url},
    {"public_web_site", &BuildSettings::public_web_site},
    {"test_web_site", &BuildSettings::test_web_site},
    {"web_domain", &BuildSettings::web_domain},
    {"server_host_word", &BuildSettings::server_host_word},
    {"contact_email", &BuildSettings::contact_email},
    {"client_key", &BuildSettings::client_key},
    {"client_id", &BuildSettings::client_id},
    {"user_data_key", &BuildSettings::user_data_key},
    {"camera_folder", &BuildSettings::camera_folder},
};

int LineOf(std::string_view text, std::size_t byte) {
  int line = 1;
  for (std::size_t i = 0; i < byte && i < text.size(); ++i) {
    if (text[i] == '\n') ++line;
  }
  return line;
}

}  // namespace

// Looks only in `all`, so a field's built-in default is not found here until some file has set
// that key.
std::string BuildSettings::Text(std::string_view key, std::string_view fallback) const {
  auto it = all.find(std::string(key));
  if (it == all.end() || !it->is_string()) return std::string(fallback);
  return it->get<std::string>();
}

namespace {

// Where a text stops being JSON: the byte offset of the parse error.
struct ErrorLocator : nlohmann::json_sax<nlohmann::json> {
  std::size_t where = 0;
  // The callbacks return true because false would end the parse before it reached the malformed
  // spot.
  bool null() override { return true; }
  bool boolean(bool) override { return true; }
  bool number_integer(number_integer_t) override { return true; }
  bool number_unsigned(number_unsigned_t) override { return true; }
  bool number_float(number_float_t, const string_t&) override { return true; }
  bool string(string_t&) override { return true; }
  bool binary(binary_t&) override { return true; }
  bool start_object(std::size_t) override { return true; }
  bool key(string_t&) override { return true; }
  bool end_object() override { return true; }
  bool start_array(std::size_t) override { return true; }
  bool end_array() override { return true; }
  bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception&) override {
    where = position;
    return false;
  }
};

}  // namespace

std::string ApplySettingsText(BuildSettings& settings, std::string_view text, const std::string& path) {
  nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
  if (doc.is_discarded()) {
    ErrorLocator locate;
    // The first parse reports failure without a position, so the text is parsed again just to find
    // it. The position counts the characters read, including the offending one, hence the minus 1
    // below.
    nlohmann::json::sax_parse(text, &locate, nlohmann::json::input_format_t::json, false);
    return "the settings file " + path + " is not valid JSON (line " +
           std::to_string(LineOf(text, locate.where > 0 ? locate.where - 1 : 0)) + ")";
  }
  if (!doc.is_object()) return "the settings file " + path + " does not hold a JSON object";
  // Keys take effect as they are visited, so an error return leaves those already visited in
  // place.
  for (const auto& [key, value] : doc.items()) {
    for (const Known& k : kKnown) {
      if (key != k.key) continue;
      if (!value.is_string()) return "the settings file " + path + ": \"" + key + "\" must be a text";
      settings.*(k.member) = value.get<std::string>();
    }
    if (key == "camera_rotation") {
      // The type test must come first, since get would throw on a text. 450 and -90 pass the
      // remainder test but fail the range; 90.0 is a float and is refused. Testing as long long
      // keeps a huge number from being narrowed to int first.
      const bool quarter = value.is_number_integer() && value.get<long long>() % 90 == 0 &&
                           value.get<long long>() >= 0 && value.get<long long>() < 360;
      if (!quarter) return "the settings file " + path + ": \"camera_rotation\" must be 0, 90, 180 or 270";
      settings.camera_rotation = value.get<int>();
    }
    settings.all[key] = value;
  }
  return "";
}

std::string ApplySettingsFile(BuildSettings& settings, const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "cannot open the settings file " + path;
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return ApplySettingsText(settings, text, path);
}

std::vector<std::string> LoadBuildSettings(BuildSettings& settings, const std::string& resource_dir,
                                           const std::string& override_path) {
  std::vector<std::string> errors;
  auto apply = [&](const std::string& path) {
    std::string e = ApplySettingsFile(settings, path);
    if (!e.empty()) errors.push_back(e);
  };
  apply(resource_dir + "/build_settings.json");
  std::filesystem::path user;
  // A non-empty XDG_CONFIG_HOME wins outright; HOME is not tried even if no file exists there.
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg) {
    user = std::filesystem::path(xdg) / "zelvora-wash" / "settings.json";
  } else if (const char* home = std::getenv("HOME"); home && *home) {
    user = std::filesystem::path(home) / ".config" / "zelvora-wash" / "settings.json";
  }
  std::error_code ec;
  // A user file that does not exist is passed over silently, whereas the shipped file or a given
  // override that cannot be opened is an error.
  if (!user.empty() && std::filesystem::exists(user, ec)) apply(user.string());
  if (!override_path.empty()) apply(override_path);
  return errors;
}

}  // namespace zw
