/*
 * Adds up the characters of each line's runs from ParseMarkup and scales the longest line by the
 * advance.
 */
#include "platform/testing/fixed_measurer.h"

#include <algorithm>

#include "platform/text_markup.h"

namespace zw {

float FixedMeasurer::PreferredWidth(std::string_view text, int, bool) const {
  int widest = 0;
  for (const auto& line : ParseMarkup(text)) {
    int characters = 0;
    for (const auto& piece : line) {
      // Skips UTF-8 continuation bytes (10xxxxxx), so the two bytes C3 A9 count as one character.
      for (unsigned char c : piece.first) characters += (c & 0xC0) != 0x80;
    }
    widest = std::max(widest, characters);
  }
  return float(widest) * advance_;
}

}  // namespace zw
