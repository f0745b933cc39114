#include "photos/photo_store.h"

#include <chrono>
#include <fstream>

#include "util/text.h"

namespace zserver {
namespace fs = std::filesystem;

Result<std::unique_ptr<PhotoStore>> PhotoStore::Open(const std::string& dir) {
  std::error_code error;
  fs::create_directories(dir, error);
  if (error || !fs::is_directory(dir)) return Error{"cannot use the photo folder " + dir};
  return std::unique_ptr<PhotoStore>(new PhotoStore(dir));
}

Result<std::string> PhotoStore::Save(const std::string& jpeg, const nlohmann::json& results) {
  PurgeOld();
  std::string name = "photo-" + RandomHex(12);
  {
    std::ofstream out(dir_ / (name + ".jpg"), std::ios::binary);
    out.write(jpeg.data(), static_cast<std::streamsize>(jpeg.size()));
    if (!out) return Error{"cannot write the photo"};
  }
  std::ofstream meta(dir_ / (name + ".json"));
  meta << results.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  if (!meta) return Error{"cannot write the photo results"};
  return name;
}

void PhotoStore::PurgeOld() {
  std::lock_guard<std::mutex> lock(purge_mutex_);
  auto now = fs::file_time_type::clock::now();
  if (now - last_purge_ < std::chrono::hours(1)) return;
  last_purge_ = now;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(dir_, error)) {
    std::string file = entry.path().filename().string();
    if (file.rfind("photo-", 0) != 0) continue;  // only our own files
    auto written = entry.last_write_time(error);
    if (error) continue;
    if (now - written > std::chrono::seconds(kPhotoKeepSeconds)) fs::remove(entry.path(), error);
  }
}

}  // namespace zserver
