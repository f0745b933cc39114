/*
 * Builds short date and time texts from the parts of a DateTime, and reads server timestamps back
 * into one. The parser moves a single position through the text: Number and Skip advance it past
 * what they accept, and the first required piece that is absent ends the parse with nothing. The
 * syntax is checked here, while the calendar date goes to DateTime::FromParts for the final
 * answer.
 */
#include "foundation/dates.h"

#include <string>

namespace zw::dates {

std::string ShortDate(const DateTime& moment) {
  return std::to_string(moment.Month()) + "/" + std::to_string(moment.Day()) + "/" +
         std::to_string(moment.Year());
}

std::string ShortTime(const DateTime& moment) {
  const int hour24 = moment.Hour();
  // Hours 0 and 12 both leave remainder 0 and must read 12: 0:05 gives "12:05 AM", 12:05 gives
  // "12:05 PM" and 13:05 gives "1:05 PM".
  const int hour12 = hour24 % 12 == 0 ? 12 : hour24 % 12;
  const int minute = moment.Minute();
  return std::to_string(hour12) + ":" + (minute < 10 ? "0" : "") + std::to_string(minute) +
         (hour24 < 12 ? " AM" : " PM");
}

std::string SlashesToUnderscores(std::string_view date) {
  std::string out(date);
  for (char& c : out) {
    if (c == '/') c = '_';
  }
  return out;
}

namespace {

// Reads an unsigned decimal number of 1 to `max_digits` digits at `pos`.
std::optional<int> Number(std::string_view s, std::size_t& pos, std::size_t max_digits) {
  std::size_t start = pos;
  int value = 0;
  // Digits beyond the cap stay unread for the caller's next step. The cap also keeps the value
  // inside int, since callers ask for at most 9 digits.
  while (pos < s.size() && pos - start < max_digits && s[pos] >= '0' && s[pos] <= '9') {
    value = value * 10 + (s[pos] - '0');
    ++pos;
  }
  if (pos == start) return std::nullopt;
  return value;
}

bool Skip(std::string_view s, std::size_t& pos, char c) {
  if (pos < s.size() && s[pos] == c) {
    ++pos;
    return true;
  }
  return false;
}

void SkipSpaces(std::string_view s, std::size_t& pos) {
  while (pos < s.size() && (s[pos] == ' ' || s[pos] == 'T')) ++pos;
}

}  // namespace

std::optional<DateTime> ParseServerTime(std::string_view raw) {
  std::string text(raw);
  for (char& c : text) {
    if (c == '-') c = '/';
  }
  const std::string_view s = text;
  std::size_t pos = 0;
  while (pos < s.size() && s[pos] == ' ') ++pos;
  const std::size_t first_start = pos;
  auto a = Number(s, pos, 4);
  // The count of digits decides, not the value, so "2026/12/23" is year first and "12/23/2026" is
  // month first.
  const bool year_first = a && pos - first_start == 4;
  if (!a || !Skip(s, pos, '/')) return std::nullopt;
  auto b = Number(s, pos, 2);
  if (!b || !Skip(s, pos, '/')) return std::nullopt;
  auto c = Number(s, pos, 4);
  if (!c) return std::nullopt;
  int year = year_first ? *a : *c, month = year_first ? *b : *a, day = year_first ? *c : *b;
  // Refuses a short year: "12/23/26" gives nothing instead of the year 26.
  if (!year_first && *c < 100) return std::nullopt;

  int hour = 0, minute = 0, second = 0;
  SkipSpaces(s, pos);
  // A date alone skips this block and keeps midnight.
  if (pos < s.size()) {
    auto h = Number(s, pos, 2);
    if (!h || !Skip(s, pos, ':')) return std::nullopt;
    auto m = Number(s, pos, 2);
    if (!m) return std::nullopt;
    hour = *h, minute = *m;
    if (Skip(s, pos, ':')) {
      auto sec = Number(s, pos, 2);
      if (!sec) return std::nullopt;
      second = *sec;
      // Fractions of a second are read past.
      if (Skip(s, pos, '.')) Number(s, pos, 9);
    }
    while (pos < s.size() && s[pos] == ' ') ++pos;
    const std::string_view rest = s.substr(pos);
    if (rest == "AM" || rest == "PM" || rest == "am" || rest == "pm") {
      if (hour < 1 || hour > 12) return std::nullopt;
      const bool pm = rest[0] == 'P' || rest[0] == 'p';
      // The remainder turns 12 into 0 before the afternoon is added: 12 AM gives 0, 12 PM gives
      // 12, 2 PM gives 14.
      hour = hour % 12 + (pm ? 12 : 0);
    } else if (!rest.empty()) {
      return std::nullopt;
    }
    if (minute > 59 || second > 59) return std::nullopt;
  }
  return DateTime::FromParts(year, month, day, hour, minute, second);
}

}  // namespace zw::dates
