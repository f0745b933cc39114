// Platform settings in an SQLite file: read whole at open, every save written
// in one transaction.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <variant>

#include "platform/platform_settings.h"

struct sqlite3;

namespace zw {

class SqliteSettings : public PlatformSettings {
 public:
  // Opens (or creates) the file. On failure returns nullptr and the reason,
  // with the path, in `error`.
  static std::unique_ptr<SqliteSettings> Open(const std::string& path, std::string& error);
  ~SqliteSettings() override;

  bool HasKey(std::string_view key) const override;
  std::string GetString(std::string_view key, std::string_view fallback = "") const override;
  std::int32_t GetInt(std::string_view key, std::int32_t fallback = 0) const override;
  float GetFloat(std::string_view key, float fallback = 0) const override;
  void SetString(std::string_view key, std::string_view value) override;
  void SetInt(std::string_view key, std::int32_t value) override;
  void SetFloat(std::string_view key, float value) override;
  void DeleteKey(std::string_view key) override;
  [[nodiscard]] bool Save() override;
 private:
  using Value = std::variant<std::string, std::int32_t, float>;
  SqliteSettings(sqlite3* db, std::string path) : db_(db), path_(std::move(path)) {}
  bool Load(std::string& error);
  void Set(std::string_view key, Value value);

  sqlite3* db_;
  std::string path_;
  std::map<std::string, Value, std::less<>> values_;
  std::set<std::string, std::less<>> dirty_;
};

}  // namespace zw
