// Build settings: the server addresses, web sites, contact address and the
// keys of the settings store. Shipped in resources/build_settings.json with
// the development values, overridden key by key by the user's configuration
// file (~/.config/zelvora-wash/settings.json) or by --settings FILE.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace zw {

struct BuildSettings {
  std::string production_api_url;
  std::string test_api_url;
  std::string public_web_site;
  std::string test_web_site;
  std::string web_domain;
  std::string server_host_word;
  std::string contact_email;
  std::string client_key;
  std::string client_id;
  std::string user_data_key;  // the second key of the settings store's user-data conversions
  // The desktop camera: a folder whose images play in a loop as the only
  // camera ("" for the real devices), and the quarter turns, in degrees
  // clockwise (0, 90, 180 or 270), by which the captures deliver the scene,
  // as a phone's sensor lies beside the portrait screen.
  std::string camera_folder;
  int camera_rotation = 90;
  // Every key as read, including those later features add (camera_folder, font, ...).
  nlohmann::json all = nlohmann::json::object();

  // A text value of `all`, or `fallback` when absent or not a text.
  std::string Text(std::string_view key, std::string_view fallback = "") const;
};

// Applies one settings file over `settings`. Returns an error naming the path
// (and the line for malformed JSON), empty on success. Unknown keys are kept
// in `all`; a known key with a value that is not a text is an error.
[[nodiscard]] std::string ApplySettingsFile(BuildSettings& settings, const std::string& path);
[[nodiscard]] std::string ApplySettingsText(BuildSettings& settings, std::string_view text, const std::string& path);

// The shipped file, then the user's file when it exists, then `override_path`
// when given. Returns every error found.
std::vector<std::string> LoadBuildSettings(BuildSettings& settings, const std::string& resource_dir,
                                           const std::string& override_path);

}  // namespace zw
