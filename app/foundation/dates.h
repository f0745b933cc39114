// Date and time texts in the application's formatting culture, "en-US":
// short date "12/17/2023" (month/day/four-digit year, no leading zeros) and
// short time "4:05 PM" (hour 1 to 12 without a leading zero, two-digit
// minutes, "AM" or "PM").
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/date_time.h"

namespace zw::dates {

std::string ShortDate(const DateTime& moment);
std::string ShortTime(const DateTime& moment);

// `date` with every "/" replaced by "_", as log file names carry dates:
// "1/2/2024" gives "1_2_2024".
std::string SlashesToUnderscores(std::string_view date);

// A date and time as the server writes it, read the en-US way after every
// "-" has become "/": "12/23/2026 2:05:09 PM", "12/23/2026 14:05",
// "2026/12/23 14:05:09" (a four-digit first part is the year) or a date
// alone. Nothing when the text is not a real date and time.
std::optional<DateTime> ParseServerTime(std::string_view text);

}  // namespace zw::dates
