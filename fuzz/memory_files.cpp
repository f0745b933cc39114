/*
 * Backs the file calls with one map from name to content, so a name exists from its first write or
 * append until it is deleted.
 */
#include "memory_files.h"

namespace zw::fuzz {

namespace {

bool IsLog(std::string_view name) { return name.ends_with(".log"); }

}  // namespace

bool MemoryFiles::Exists(std::string_view name) const { return files_.find(name) != files_.end(); }

bool MemoryFiles::Write(std::string_view name, std::span<const std::uint8_t> bytes) {
  // The entry is made before the log test, so writing "a.log" still creates it, empty, for Exists
  // and List to find.
  std::string& content = files_[std::string(name)];
  if (!IsLog(name)) content.assign(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  return true;
}

bool MemoryFiles::WriteText(std::string_view name, std::string_view text) {
  return Write(name, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

bool MemoryFiles::Append(std::string_view name, std::string_view text) {
  // A missing name starts empty: appending "ab", then "c", leaves "abc".
  std::string& content = files_[std::string(name)];
  if (!IsLog(name)) content.append(text);
  return true;
}

std::vector<std::string> MemoryFiles::List(std::string_view pattern) const {
  std::vector<std::string> names;
  // The map is sorted, so names come out in order whatever was written first.
  for (const auto& [name, content] : files_) {
    if (WildcardMatch(pattern, name)) names.push_back(name);
  }
  return names;
}

bool MemoryFiles::Delete(std::string_view name) {
  const auto it = files_.find(name);
  if (it == files_.end()) return false;
  files_.erase(it);
  return true;
}

bool MemoryFiles::Read(std::string_view name, std::string& out) const {
  const auto it = files_.find(name);
  // A missing name leaves `out` as it was; a log that exists reads as empty text.
  if (it == files_.end()) return false;
  out = it->second;
  return true;
}

}  // namespace zw::fuzz
