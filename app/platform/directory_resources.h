// Resources read from a folder (app/resources in the source tree, or where
// the application is installed).
#pragma once

#include <filesystem>

#include "platform/resources.h"

namespace zw {

class DirectoryResources : public Resources {
 public:
  explicit DirectoryResources(std::filesystem::path folder) : folder_(std::move(folder)) {}
  std::optional<std::string> ReadText(std::string_view name) const override;
  std::string PathOf(std::string_view file_name) const override;

 private:
  std::filesystem::path folder_;
};

}  // namespace zw
