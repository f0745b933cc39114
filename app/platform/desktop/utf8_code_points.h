// UTF-8 decoding for the text drawing and measuring of the window.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace zw {

// The code point of UTF-8 at `i`, and `i` moved past it; a stray byte stands
// for itself.
inline std::uint32_t NextCodePoint(std::string_view s, std::size_t& i) {
  const unsigned char lead = static_cast<unsigned char>(s[i]);
  std::size_t len = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 1;
  len = std::min(len, s.size() - i);
  std::uint32_t cp = lead;
  if (len == 2) cp = ((lead & 0x1F) << 6) | (s[i + 1] & 0x3F);
  if (len == 3) cp = ((lead & 0x0F) << 12) | ((s[i + 1] & 0x3F) << 6) | (s[i + 2] & 0x3F);
  if (len == 4) cp = ((lead & 0x07) << 18) | ((s[i + 1] & 0x3F) << 12) | ((s[i + 2] & 0x3F) << 6) | (s[i + 3] & 0x3F);
  i += len;
  return cp;
}

}  // namespace zw
