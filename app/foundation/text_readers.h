// The small text and number readers every layer shares. The number readers
// are strict: a text that is not wholly a number reads as none.
#pragma once

#include <cstdint>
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
// `text` with the letters A to Z in lower case; every other byte, UTF-8
// included, unchanged.
std::string ToLowerAscii(std::string_view text);
// `text` without the white space (space, tab, line feed, vertical tab, form
// feed, carriage return) at its ends; the number readers skip the same.
std::string_view TrimSpace(std::string_view text);
// A 32-bit integer: digits with an optional sign and surrounding white space.
std::optional<int> TryParseInt32(std::string_view text);
// The same, 0 when the text does not parse.
int ParseInt32(std::string_view text);
// The same integer style, a value beyond the 32-bit range held at the nearer
// end of it; none when the text is not such an integer.
std::optional<int> TryParseClampedInt32(std::string_view text);
// A double: decimal digits with an optional sign, point and exponent, and
// surrounding white space; none for anything else, infinities and NaN included.
std::optional<double> TryParseDouble(std::string_view text);
// `value` toward zero, held inside the 32-bit range; NaN gives 0.
std::int32_t TruncateToInt32(double value);

}  // namespace zw
