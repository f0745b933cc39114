// The markup a label's text may hold: "<b>" ... "</b>" is bold, a line feed
// starts a new line, a carriage return is dropped. What the window draws and
// every measurer measures are the pieces, never the markup.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zw {

// The lines of `text`, each its runs with whether they are bold: pieces of one
// style side by side are one run, as the window draws and measures them. With
// `bold`, the whole text is bold.
std::vector<std::vector<std::pair<std::string, bool>>> ParseMarkup(std::string_view text, bool bold = false);

}  // namespace zw
