// The device's local list of recent washes: 21 display lines under
// "newlastwash_0" to "newlastwash_20" of the encrypted settings, the newest
// under "newlastwash_20"; each new line pushes the oldest out of entry 0.
#pragma once

#include <string>
#include <string_view>

namespace zw::washline {

// "yyyy-mm-dd hh:mm:ss" as "dd/mm/yyyy hh:mm:ss": the text is split at every
// space and its first piece at every "-"; the pieces are copied without any
// check, a missing one as the empty text.
std::string DataInversed(std::string_view d);

// One line of the list: the wash date (day first), three spaces, the vehicle
// type, a line feed, the plate, the entry mode in parentheses and the service.
struct WashLine {
  std::string date;          // as the server writes it, "yyyy-mm-dd hh:mm:ss"
  std::string vehicle_type;  // display text
  std::string plate;
  bool photographed = false;  // the plate came from a photo (else it was typed)
  std::string service;        // display text
};
std::string FormatWashLine(const WashLine& wash);

// Moves every line one entry down (entry 1 to 0, ..., 20 to 19) and stores
// `line` under "newlastwash_20", in one save.
void StoreNewestWash(const std::string& line);

}  // namespace zw::washline
