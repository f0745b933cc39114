// The application's private data folder. Names are file names inside it.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zw {

class Files {
 public:
  virtual ~Files() = default;
  // The folder's full path, without a trailing "/".
  virtual std::string DataFolder() const = 0;
  virtual bool Exists(std::string_view name) const = 0;
  // Each write opens and closes the file. Return false when it could not be written.
  [[nodiscard]] virtual bool Write(std::string_view name, std::span<const std::uint8_t> bytes) = 0;
  [[nodiscard]] virtual bool WriteText(std::string_view name, std::string_view text) = 0;
  [[nodiscard]] virtual bool Append(std::string_view name, std::string_view text) = 0;
  // The names of the files whose name matches `pattern` ("*" any run, "?" one character).
  virtual std::vector<std::string> List(std::string_view pattern) const = 0;
  [[nodiscard]] virtual bool Delete(std::string_view name) = 0;
  // The whole content, or nothing when the file cannot be read.
  virtual bool Read(std::string_view name, std::string& out) const = 0;
};

// Whether `name` matches a pattern of "*" and "?" wildcards (case-sensitive).
bool WildcardMatch(std::string_view pattern, std::string_view name);

}  // namespace zw
