// The data folder of the fuzzed application, kept in memory: millions of
// inputs open no file. The device log ("*.log") is silenced: its files exist,
// as the log expects, but keep no lines.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"

namespace zw::fuzz {

class MemoryFiles : public Files {
 public:
  std::string DataFolder() const override { return "/fuzz-data"; }
  bool Exists(std::string_view name) const override;
  [[nodiscard]] bool Write(std::string_view name, std::span<const std::uint8_t> bytes) override;
  [[nodiscard]] bool WriteText(std::string_view name, std::string_view text) override;
  [[nodiscard]] bool Append(std::string_view name, std::string_view text) override;
  std::vector<std::string> List(std::string_view pattern) const override;
  [[nodiscard]] bool Delete(std::string_view name) override;
  bool Read(std::string_view name, std::string& out) const override;

 private:
  std::map<std::string, std::string, std::less<>> files_;
};

}  // namespace zw::fuzz
