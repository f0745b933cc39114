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
  return (folder_ / std::filesystem::path(file_name).filename()).string();
}

}  // namespace zw
