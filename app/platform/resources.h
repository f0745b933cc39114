// Text resources packaged with the application, read whole by name.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zw {

class Resources {
 public:
  virtual ~Resources() = default;
  // The resource "strings_he" is the file strings_he.txt; "screen" is screen.json.
  virtual std::optional<std::string> ReadText(std::string_view name) const = 0;
  // Where a named file of the resources lives (images, from their folder
  // "images"), for the window. Only the file name counts.
  virtual std::string PathOf(std::string_view file_name) const = 0;
};

}  // namespace zw
