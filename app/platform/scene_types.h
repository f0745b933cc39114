// Small value types of the scene tree.
#pragma once

#include <cstdint>
#include <string>

namespace zw {

struct Vec2 {
  float x = 0;
  float y = 0;
  friend bool operator==(const Vec2&, const Vec2&) = default;
};

struct Rgba {
  std::uint8_t r = 255, g = 255, b = 255, a = 255;
  friend bool operator==(const Rgba&, const Rgba&) = default;
};

// Where an object lies inside its parent, in reference layout units with y
// growing downwards. The anchors are fractions of the parent's rectangle; the
// offsets are added to them: left/top to the minimum anchor, right/bottom to
// the maximum one. Scale and rotation (degrees, clockwise) turn around the pivot.
struct RectLayout {
  Vec2 anchor_min{0, 0};
  Vec2 anchor_max{0, 0};
  Vec2 offset_min{0, 0};
  Vec2 offset_max{100, 100};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 scale{1, 1};
  float rotation = 0;
};

// A rectangle resolved on the screen.
struct ScreenRect {
  float x = 0, y = 0, w = 0, h = 0;
};

enum class TextAlign { MiddleLeft, MiddleCenter, MiddleRight };

enum class ContentType { Standard, Integer, Alphanumeric, Email, Password };

}  // namespace zw
