// Files in a folder on disk, through std::filesystem.
#pragma once

#include <filesystem>

#include "platform/files.h"

namespace zw {

class DiskFiles : public Files {
 public:
  // The folder is created when missing; `ok()` tells whether that worked.
  explicit DiskFiles(std::filesystem::path folder);
  bool ok() const { return ok_; }

  std::string DataFolder() const override;
  bool Exists(std::string_view name) const override;
  [[nodiscard]] bool Write(std::string_view name, std::span<const std::uint8_t> bytes) override;
  [[nodiscard]] bool WriteText(std::string_view name, std::string_view text) override;
  [[nodiscard]] bool Append(std::string_view name, std::string_view text) override;
  std::vector<std::string> List(std::string_view pattern) const override;
  [[nodiscard]] bool Delete(std::string_view name) override;
  bool Read(std::string_view name, std::string& out) const override;

 private:
  std::filesystem::path PathOf(std::string_view name) const;
  std::filesystem::path folder_;
  bool ok_ = false;
};

}  // namespace zw
