// Persistent key-value settings: text, 32-bit integer and 32-bit float values.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zw {

class PlatformSettings {
 public:
  virtual ~PlatformSettings() = default;
  virtual bool HasKey(std::string_view key) const = 0;
  virtual std::string GetString(std::string_view key, std::string_view fallback = "") const = 0;
  virtual std::int32_t GetInt(std::string_view key, std::int32_t fallback = 0) const = 0;
  virtual float GetFloat(std::string_view key, float fallback = 0) const = 0;
  virtual void SetString(std::string_view key, std::string_view value) = 0;
  virtual void SetInt(std::string_view key, std::int32_t value) = 0;
  virtual void SetFloat(std::string_view key, float value) = 0;
  virtual void DeleteKey(std::string_view key) = 0;
  // Writes every change to permanent storage at once. False when that failed;
  // the values stay in memory and the next save tries again.
  [[nodiscard]] virtual bool Save() = 0;
};

}  // namespace zw
