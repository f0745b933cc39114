/*
 * Finds a text's width by counting characters per line.
 */
#include "platform/testing/fixed_measurer.h"

#include <algorithm>

namespace zw {

float FixedMeasurer::PreferredWidth(std::string_view text, int, bool) const {
  int widest = 0, current = 0;
  for (unsigned char c : text) {
    if (c == '\n') {
      widest = std::max(widest, current);
      current = 0;
    } else if ((c & 0xC0) != 0x80) {
      // Continuation bytes (10xxxxxx) are skipped, so "é", two bytes, counts once.
      ++current;
    }
  }
  return float(std::max(widest, current)) * advance_;
}

}  // namespace zw
