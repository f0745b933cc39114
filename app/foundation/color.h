// An RGBA colour of four 32-bit floats, each normally 0 to 1.
#pragma once

namespace zw {

struct Color {
  float r, g, b, a;

  friend bool operator==(const Color&, const Color&) = default;
};

// Each channel is c1 + (c2 - c1) * value. Neither `value` nor the result is
// clamped, so values outside [0, 1] extrapolate.
inline Color ColorLerpUnclamped(Color c1, Color c2, float value) {
  return Color{c1.r + (c2.r - c1.r) * value, c1.g + (c2.g - c1.g) * value,
               c1.b + (c2.b - c1.b) * value, c1.a + (c2.a - c1.a) * value};
}

}  // namespace zw
