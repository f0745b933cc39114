// Drawing primitives of the window: filled and outlined rounded rectangles
// and textured quads, given in an object's unturned layout rectangle and
// carried through its world transform to window pixels, so that turned and
// scaled objects draw as they lie.
#pragma once

#include "platform/desktop/sdl_view.h"
#include "platform/scene_types.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace zw {

struct SdlCanvas {
  SDL_Renderer* renderer = nullptr;
  const SdlView* view = nullptr;
};

// A rectangle with rounded corners (radius in layout units, 0 for square).
void FillRoundedRect(const SdlCanvas& canvas, const ScreenRect& rect, float radius, const Affine& world, Rgba color);
// Its border, `width` layout units wide, inside the rectangle.
void OutlineRoundedRect(const SdlCanvas& canvas, const ScreenRect& rect, float radius, float width,
                        const Affine& world, Rgba color);
// The whole texture stretched over the rectangle, modulated by `color`.
void DrawTexture(const SdlCanvas& canvas, SDL_Texture* texture, const ScreenRect& rect, const Affine& world,
                 Rgba color);
// A thick straight line between two layout points.
void DrawLine(const SdlCanvas& canvas, Vec2 from, Vec2 to, float width, const Affine& world, Rgba color);

// `color` darker by `amount` (0..1), alpha kept.
Rgba Darker(Rgba color, float amount);

}  // namespace zw
