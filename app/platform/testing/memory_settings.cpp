/*
 * Typed reads over one map of variants: a key that is absent or holds another type gives the
 * fallback, with no conversion between types.
 */
#include "platform/testing/memory_settings.h"

namespace zw {

std::string MemorySettings::GetString(std::string_view key, std::string_view fallback) const {
  auto it = values_.find(std::string(key));
  if (it == values_.end()) return std::string(fallback);
  if (auto* s = std::get_if<std::string>(&it->second)) return *s;
  return std::string(fallback);
}

std::int32_t MemorySettings::GetInt(std::string_view key, std::int32_t fallback) const {
  auto it = values_.find(std::string(key));
  if (it == values_.end()) return fallback;
  // After SetFloat on the same key this finds no integer, so the caller gets the fallback, not a
  // rounded value.
  if (auto* i = std::get_if<std::int32_t>(&it->second)) return *i;
  return fallback;
}

float MemorySettings::GetFloat(std::string_view key, float fallback) const {
  auto it = values_.find(std::string(key));
  if (it == values_.end()) return fallback;
  if (auto* f = std::get_if<float>(&it->second)) return *f;
  return fallback;
}

}  // namespace zw
