// The settings store of the fuzzed application, kept in memory: no restart
// ever reads what is saved, so a save copies nothing (the test platform's
// store keeps a copy of every value at each save, which over millions of
// inputs costs more than the flows themselves).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <variant>

#include "platform/platform_settings.h"

namespace zw::fuzz {

class UnsavedSettings : public PlatformSettings {
 public:
  bool HasKey(std::string_view key) const override { return values_.find(key) != values_.end(); }
  std::string GetString(std::string_view key, std::string_view fallback = "") const override {
    return Get<std::string>(key, std::string(fallback));
  }
  std::int32_t GetInt(std::string_view key, std::int32_t fallback = 0) const override { return Get(key, fallback); }
  float GetFloat(std::string_view key, float fallback = 0) const override { return Get(key, fallback); }
  void SetString(std::string_view key, std::string_view value) override { Set(key, std::string(value)); }
  void SetInt(std::string_view key, std::int32_t value) override { Set(key, value); }
  void SetFloat(std::string_view key, float value) override { Set(key, value); }
  void DeleteKey(std::string_view key) override {
    if (const auto it = values_.find(key); it != values_.end()) values_.erase(it);
  }
  [[nodiscard]] bool Save() override { return true; }

 private:
  using Value = std::variant<std::string, std::int32_t, float>;

  template <typename T>
  T Get(std::string_view key, T fallback) const {
    const auto it = values_.find(key);
    if (it == values_.end()) return fallback;
    const T* value = std::get_if<T>(&it->second);
    return value ? *value : fallback;
  }
  void Set(std::string_view key, Value value) {
    if (const auto it = values_.find(key); it != values_.end()) {
      it->second = std::move(value);
    } else {
      values_.emplace(std::string(key), std::move(value));
    }
  }

  std::map<std::string, Value, std::less<>> values_;
};

}  // namespace zw::fuzz
