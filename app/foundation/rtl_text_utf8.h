// UTF-8 reading for the right-to-left text code: texts are handled by code
// points, and a byte that is not part of a valid sequence stays one
// character of its own.
#pragma once

#include <cstddef>
#include <string_view>

namespace zw::rtl {

inline constexpr char32_t kNotACodePoint = 0xFFFFFFFF;

struct Character {
  char32_t code;       // kNotACodePoint for a byte outside a valid sequence
  std::size_t length;  // bytes
};

// The character starting at `pos` (REQUIRES: pos < s.size()); an invalid,
// overlong, surrogate or truncated sequence yields its first byte alone.
inline Character CharacterAt(std::string_view s, std::size_t pos) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  const unsigned char lead = byte(pos);
  if (lead < 0x80) return {lead, 1};
  std::size_t length = 0;
  char32_t code = 0;
  char32_t minimum = 0;
  if ((lead & 0xE0) == 0xC0) {
    length = 2, code = lead & 0x1F, minimum = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, code = lead & 0x0F, minimum = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, code = lead & 0x07, minimum = 0x10000;
  } else {
    return {kNotACodePoint, 1};
  }
  if (pos + length > s.size()) return {kNotACodePoint, 1};
  for (std::size_t i = 1; i < length; ++i) {
    const unsigned char next = byte(pos + i);
    if ((next & 0xC0) != 0x80) return {kNotACodePoint, 1};
    code = (code << 6) | (next & 0x3F);
  }
  if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return {kNotACodePoint, 1};
  return {code, length};
}

}  // namespace zw::rtl
