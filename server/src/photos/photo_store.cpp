/*
 * Stores each photo and its results as a pair of files under one random name. Save first gives
 * PurgeOld its turn, then writes both files through WriteWhole. Processes sharing the folder
 * coordinate through file names and renames alone; purge_mutex_ covers only the threads of this
 * one.
 */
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
  // The constructor is private, so make_unique cannot reach it.
  return std::unique_ptr<PhotoStore>(new PhotoStore(dir));
}

namespace {

// Writes `data` under a temporary name and renames it into place, so that
// another server process on the same folder never sees half a file.
bool WriteWhole(const fs::path& path, const std::string& data) {
  fs::path partial = path;
  // The temporary file sits in the same folder because a rename is atomic only within one file
  // system.
  partial += ".part";
  {
    std::ofstream out(partial, std::ios::binary);
    out.write(data.data(), static_cast<std::streamsize>(data.size()));
    if (!out) return false;
  }
  std::error_code error;
  fs::rename(partial, path, error);
  if (error) fs::remove(partial, error);
  return !error;
}

}  // namespace

Result<std::string> PhotoStore::Save(const std::string& jpeg, const nlohmann::json& results) {
  PurgeOld();
  std::string name = "photo-" + RandomHex(12);
  if (!WriteWhole(dir_ / (name + ".jpg"), jpeg)) return Error{"cannot write the photo"};
  // Written only once the photo is in place. The replace handler swaps invalid UTF-8 for a
  // substitute character, where the default would throw.
  if (!WriteWhole(dir_ / (name + ".json"),
                  results.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)))
    return Error{"cannot write the photo results"};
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
    // The prefix covers .jpg, .json and .part files alike.
    if (file.rfind("photo-", 0) != 0) continue;  // only our own files
    auto written = entry.last_write_time(error);
    // Another process may have removed the file since it was listed.
    if (error) continue;
    if (now - written > std::chrono::seconds(kPhotoKeepSeconds)) fs::remove(entry.path(), error);
  }
}

}  // namespace zserver
