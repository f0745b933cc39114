// The small text and number readers every layer shares. The number readers
// are strict: a text that is not wholly a number reads as none.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zw {

// Whether `part` occurs in `text` (an empty `part` always does).
bool Contains(std::string_view text, std::string_view part);
// `text` with every `search` replaced by `replace`, left to right, never
// looking into what was put in; unchanged when `search` is empty.
std::string ReplaceAll(std::string_view text, std::string_view search, std::string_view replace);
// The pieces of `text` between the `at` characters, empty pieces included:
// "a,,b" gives "a", "", "b" and "" gives one empty piece. The pieces point into
// `text`.
std::vector<std::string_view> Split(std::string_view text, char at);
// A 32-bit integer: digits with an optional sign and surrounding white space.
std::optional<int> TryParseInt32(std::string_view text);
// The same, 0 when the text does not parse.
int ParseInt32(std::string_view text);

}  // namespace zw
