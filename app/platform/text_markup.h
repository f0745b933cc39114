// The markup a label's text may hold: "<b>" ... "</b>" is bold, a line feed
// starts a new line, a carriage return is dropped. What the window draws and
// every measurer measures are the pieces, never the markup.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zw {

// The lines of `text`, each its pieces with whether they are bold.
std::vector<std::vector<std::pair<std::string, bool>>> ParseMarkup(std::string_view text);

}  // namespace zw
