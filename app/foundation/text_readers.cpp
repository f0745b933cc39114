/*
 * Searches, cuts and parses text without changing what the caller passed in. ReplaceAll builds a
 * new string, whereas Split only hands out views, so its source must outlive them. ParseInt32
 * rests on TryParseInt32 and turns a refusal into 0.
 */
#include "foundation/text_readers.h"

#include <cstdint>

namespace zw {

bool Contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

std::string ReplaceAll(std::string_view text, std::string_view search, std::string_view replace) {
  // An empty search would match at the same place again and again, and the loop would never end.
  if (search.empty()) return std::string(text);
  std::string out;
  out.reserve(text.size());
  std::size_t from = 0;
  for (std::size_t at = text.find(search); at != std::string_view::npos; at = text.find(search, from)) {
    out.append(text, from, at - from);
    out.append(replace);
    // Resuming behind the match means matches never overlap: "aaa" with "aa" replaced by "b" gives
    // "ba".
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
    start = end + 1;
  }
}

std::optional<int> TryParseInt32(std::string_view text) {
  const auto space = [](char ch) { return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r' || ch == '\v' || ch == '\f'; };
  while (!text.empty() && space(text.front())) text.remove_prefix(1);
  while (!text.empty() && space(text.back())) text.remove_suffix(1);
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return std::nullopt;
  long long value = 0;
  for (char ch : text) {
    if (ch < '0' || ch > '9') return std::nullopt;
    value = value * 10 + (ch - '0');
    // Leaving early keeps a long run of digits from overflowing value. 2147483648 itself passes
    // here because "-2147483648" is valid; without the minus sign the range check below refuses
    // it.
    if (value > 2147483648LL) return std::nullopt;
  }
  if (negative) value = -value;
  if (value < INT32_MIN || value > INT32_MAX) return std::nullopt;
  return static_cast<int>(value);
}

int ParseInt32(std::string_view text) { return TryParseInt32(text).value_or(0); }

}  // namespace zw
