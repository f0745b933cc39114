/*
 * Keeps named files in one folder, which the constructor makes if missing. The methods that take a
 * file name pass it through PathOf, which joins its last path component to the folder, and they
 * open and close the file within the call, so no content is cached in between. Filesystem errors
 * come back as false or a shorter list, not as exceptions.
 */
#include "platform/disk_files.h"

#include <algorithm>
#include <fstream>
#include <system_error>

namespace zw {

bool WildcardMatch(std::string_view pattern, std::string_view name) {
  std::size_t p = 0, n = 0, star = std::string_view::npos, mark = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      mark = n;
    } else if (star != std::string_view::npos) {
      // The last star takes one character more and matching resumes behind it. For "*ab" against
      // "aab" the star first takes nothing, fails at the second "a", then takes one "a" and
      // succeeds.
      p = star + 1;
      n = ++mark;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

DiskFiles::DiskFiles(std::filesystem::path folder) : folder_(std::move(folder)) {
  std::error_code ec;
  std::filesystem::create_directories(folder_, ec);
  // Asks for the folder itself because create_directories also returns false when it already
  // exists.
  ok_ = std::filesystem::is_directory(folder_, ec);
}

std::string DiskFiles::DataFolder() const {
  std::string s = folder_.string();
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return s;
}

std::filesystem::path DiskFiles::PathOf(std::string_view name) const {
  // Only plain names inside the folder: a name never leads elsewhere.
  std::filesystem::path p(name);
  return folder_ / p.filename();
}

bool DiskFiles::Exists(std::string_view name) const {
  std::error_code ec;
  return std::filesystem::is_regular_file(PathOf(name), ec);
}

bool DiskFiles::Write(std::string_view name, std::span<const std::uint8_t> bytes) {
  std::ofstream out(PathOf(name), std::ios::binary | std::ios::trunc);
  if (!out) return false;
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  // Closing flushes the buffered bytes, so a full disk may show up only here; the stream is
  // therefore tested afterwards.
  out.close();
  return bool(out);
}

bool DiskFiles::WriteText(std::string_view name, std::string_view text) {
  return Write(name, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

bool DiskFiles::Append(std::string_view name, std::string_view text) {
  std::ofstream out(PathOf(name), std::ios::binary | std::ios::app);
  if (!out) return false;
  out.write(text.data(), std::streamsize(text.size()));
  out.close();
  return bool(out);
}

std::vector<std::string> DiskFiles::List(std::string_view pattern) const {
  std::vector<std::string> names;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec)) {
    if (!it->is_regular_file(ec)) continue;
    std::string name = it->path().filename().string();
    if (WildcardMatch(pattern, name)) names.push_back(std::move(name));
  }
  // Directory order is unspecified. Sorting is by character, so "a10" comes before "a2".
  std::sort(names.begin(), names.end());
  return names;
}

bool DiskFiles::Delete(std::string_view name) {
  std::error_code ec;
  return std::filesystem::remove(PathOf(name), ec) && !ec;
}

bool DiskFiles::Read(std::string_view name, std::string& out) const {
  std::ifstream in(PathOf(name), std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

}  // namespace zw
