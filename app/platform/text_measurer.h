// Preferred width of a text in a label's font and size, in layout units.
#pragma once

#include <string_view>

namespace zw {

class TextMeasurer {
 public:
  virtual ~TextMeasurer() = default;
  // The width the text needs on one line; for a text with line feeds, the
  // width of its widest line. `text` is UTF-8.
  virtual float PreferredWidth(std::string_view text, int font_size, bool bold) const = 0;
};

}  // namespace zw
