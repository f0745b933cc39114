/*
 * Searches, splits, trims and converts short texts without regard to the locale. The integer
 * readers share one path: the text is trimmed, a sign is split off and the digits are gathered
 * into a capped magnitude, after which each reader decides what becomes of a value outside 32
 * bits. No function keeps state between calls, and unreadable input comes back as an empty
 * optional, or as 0 from ParseInt32.
 */
#include "foundation/text_readers.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>

namespace zw {

bool Contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

std::string ReplaceAll(std::string_view text, std::string_view search, std::string_view replace) {
  // An empty search matches everywhere without moving `from` on, so the loop would never end.
  if (search.empty()) return std::string(text);
  std::string out;
  out.reserve(text.size());
  std::size_t from = 0;
  for (std::size_t at = text.find(search); at != std::string_view::npos; at = text.find(search, from)) {
    // Matches do not overlap: replacing "aa" by "b" turns "aaa" into "ba".
    out.append(text, from, at - from);
    out.append(replace);
    from = at + search.size();
  }
  out.append(text, from);
  return out;
}

std::vector<std::string_view> Split(std::string_view text, char at) {
  std::vector<std::string_view> pieces;
  for (std::size_t start = 0;;) {
    const std::size_t end = text.find(at, start);
    pieces.push_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) return pieces;
    // After a separator at the very end, start equals the text's size, which substr allows, so
    // "a," gives "a" and an empty piece.
    start = end + 1;
  }
}

std::string ToLowerAscii(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  }
  return lower;
}

std::string_view TrimSpace(std::string_view text) {
  const auto space = [](char ch) { return ch == ' ' || (ch >= '\t' && ch <= '\r'); };
  while (!text.empty() && space(text.front())) text.remove_prefix(1);
  while (!text.empty() && space(text.back())) text.remove_suffix(1);
  return text;
}

namespace {

// An integer text read with its magnitude held just beyond the 32-bit range,
// so that any longer run of digits reads as "too large" without overflowing.
struct IntegerText {
  bool negative = false;
  long long magnitude = 0;
};
// One more than INT32_MIN's magnitude, so a capped value is out of range with either sign, while
// -2147483648 still reads exactly.
constexpr long long kMagnitudeCap = 2147483649LL;

std::optional<IntegerText> ReadIntegerText(std::string_view text) {
  text = TrimSpace(text);
  IntegerText read;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    read.negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return std::nullopt;
  for (char ch : text) {
    if (ch < '0' || ch > '9') return std::nullopt;
    read.magnitude = std::min(read.magnitude * 10 + (ch - '0'), kMagnitudeCap);
  }
  return read;
}

}  // namespace

std::optional<int> TryParseInt32(std::string_view text) {
  const std::optional<IntegerText> read = ReadIntegerText(text);
  if (!read) return std::nullopt;
  const long long value = read->negative ? -read->magnitude : read->magnitude;
  if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
  return static_cast<int>(value);
}

int ParseInt32(std::string_view text) { return TryParseInt32(text).value_or(0); }

std::optional<int> TryParseClampedInt32(std::string_view text) {
  const std::optional<IntegerText> read = ReadIntegerText(text);
  if (!read) return std::nullopt;
  const long long value = read->negative ? -read->magnitude : read->magnitude;
  // The text "99999999999" arrives here as 2147483649 and becomes 2147483647.
  return static_cast<int>(std::clamp<long long>(value, INT32_MIN, INT32_MAX));
}

std::optional<double> TryParseDouble(std::string_view text) {
  text = TrimSpace(text);
  // from_chars takes a leading minus but no plus.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty() || text.front() == '+') return std::nullopt;
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
  // Reading must reach the end, so "1.5x" is refused; isfinite is needed because from_chars
  // accepts "inf" and "nan".
  if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

std::int32_t TruncateToInt32(double value) {
  if (std::isnan(value)) return 0;
  // Casting a double outside the target range is undefined, so both ends are handled first.
  if (value >= double(INT32_MAX)) return INT32_MAX;
  if (value <= double(INT32_MIN)) return INT32_MIN;
  return static_cast<std::int32_t>(value);
}

}  // namespace zw
