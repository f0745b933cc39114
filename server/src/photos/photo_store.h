// Keeps uploaded plate photos under server-made names, each with a JSON file
// of its results, for 7 days. Several server processes may share the folder:
// names are random, files appear whole, and any of them may purge.
#pragma once

#include <nlohmann/json.hpp>

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>

#include "util/result.h"

namespace zserver {

inline constexpr int64_t kPhotoKeepSeconds = 7 * 24 * 3600;

class PhotoStore {
 public:
  static Result<std::unique_ptr<PhotoStore>> Open(const std::string& dir);

  // Writes "<name>.jpg" and "<name>.json"; returns the name. Removes photos
  // older than 7 days on the way (at most once an hour).
  Result<std::string> Save(const std::string& jpeg, const nlohmann::json& results);
  void PurgeOld();

 private:
  explicit PhotoStore(std::filesystem::path dir) : dir_(std::move(dir)) {}

  std::filesystem::path dir_;
  std::mutex purge_mutex_;
  std::filesystem::file_time_type last_purge_{};
};

}  // namespace zserver
