#include "platform/directory_resources.h"

#include <fstream>

namespace zw {

std::optional<std::string> DirectoryResources::ReadText(std::string_view name) const {
  const std::string base = std::filesystem::path(name).filename().string();
  for (const char* ext : {"", ".txt", ".json"}) {
    std::ifstream in(folder_ / (base + ext), std::ios::binary);
    if (!in) continue;
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return std::nullopt;
}

std::string DirectoryResources::PathOf(std::string_view file_name) const {
  // Only a file name counts (no way out of the folder); images live in "images".
  const std::filesystem::path name = std::filesystem::path(file_name).filename();
  std::error_code ec;
  const std::filesystem::path image = folder_ / "images" / name;
  if (std::filesystem::is_regular_file(image, ec)) return image.string();
  return (folder_ / name).string();
}

}  // namespace zw
