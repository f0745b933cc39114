#include "foundation/dates.h"

#include <string>

namespace zw::dates {

std::string ShortDate(const DateTime& moment) {
  return std::to_string(moment.Month()) + "/" + std::to_string(moment.Day()) + "/" +
         std::to_string(moment.Year());
}

std::string ShortTime(const DateTime& moment) {
  const int hour24 = moment.Hour();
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

}  // namespace zw::dates
