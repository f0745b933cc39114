// Platform settings in memory, with a count of saves and a switch that makes
// saving fail.
#pragma once

#include <map>
#include <string>
#include <variant>

#include "platform/platform_settings.h"

namespace zw {

class MemorySettings : public PlatformSettings {
 public:
  using Value = std::variant<std::string, std::int32_t, float>;

  bool HasKey(std::string_view key) const override { return values_.count(std::string(key)) > 0; }
  std::string GetString(std::string_view key, std::string_view fallback = "") const override;
  std::int32_t GetInt(std::string_view key, std::int32_t fallback = 0) const override;
  float GetFloat(std::string_view key, float fallback = 0) const override;
  void SetString(std::string_view key, std::string_view value) override { values_[std::string(key)] = std::string(value); }
  void SetInt(std::string_view key, std::int32_t value) override { values_[std::string(key)] = value; }
  void SetFloat(std::string_view key, float value) override { values_[std::string(key)] = value; }
  void DeleteKey(std::string_view key) override { values_.erase(std::string(key)); }
  [[nodiscard]] bool Save() override {
    ++save_count;
    if (fail_saves) return false;
    saved_ = values_;
    return true;
  }

  const std::map<std::string, Value>& values() const { return values_; }
  // What the last successful save wrote, as a restart would find it.
  const std::map<std::string, Value>& saved() const { return saved_; }
  int save_count = 0;
  bool fail_saves = false;

 private:
  std::map<std::string, Value> values_;
  std::map<std::string, Value> saved_;
};

}  // namespace zw
