// Files in a temporary folder, with switches that make writes or reads fail
// as a full or missing storage would.
#pragma once

#include "platform/disk_files.h"

namespace zw {

class FaultyFiles : public DiskFiles {
 public:
  using DiskFiles::DiskFiles;
  bool Write(std::string_view name, std::span<const std::uint8_t> bytes) override {
    return !fail_writes && DiskFiles::Write(name, bytes);
  }
  bool WriteText(std::string_view name, std::string_view text) override {
    return !fail_writes && DiskFiles::WriteText(name, text);
  }
  bool Append(std::string_view name, std::string_view text) override {
    return !fail_writes && DiskFiles::Append(name, text);
  }
  bool Delete(std::string_view name) override { return !fail_writes && DiskFiles::Delete(name); }
  bool fail_writes = false;
};

}  // namespace zw
