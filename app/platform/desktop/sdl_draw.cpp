/*
 * Turns layout-space shapes into SDL renderer calls. A point goes through the object's world
 * transform and then the view's ToPixels, so callers stay in layout units. Fills and textures
 * split on Upright: unturned ones go mostly to SDL's rectangle and copy calls, and the rest, with
 * outlines and lines, become triangle lists for SDL_RenderGeometry. Nothing is kept between calls
 * except what is set on the renderer and the texture, namely draw colour, blend mode and texture
 * modulation.
 */
#include "platform/desktop/sdl_draw.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace zw {
namespace {

constexpr float kPi = 3.14159265358979f;

SDL_Vertex Vertex(const SdlCanvas& canvas, const Affine& world, Vec2 layout, Rgba color, float u = 0, float v = 0) {
  const Vec2 p = canvas.view->ToPixels(world.Apply(layout));
  SDL_Vertex out;
  out.position = {p.x, p.y};
  out.color = {color.r, color.g, color.b, color.a};
  out.tex_coord = {u, v};
  return out;
}

// The outline of a rounded rectangle, clockwise from the top-left arc.
std::vector<Vec2> RoundedOutline(const SdlCanvas& canvas, const ScreenRect& r, float radius, const Affine& world) {
  std::vector<Vec2> points;
  // The radius can't pass half the shorter side, or neighbouring arcs would cross. Up to the
  // half-unit cut the outline is just the four plain corners.
  radius = std::clamp(radius, 0.0f, std::min(r.w, r.h) / 2);
  if (radius <= 0.5f) {
    points = {{r.x, r.y}, {r.x + r.w, r.y}, {r.x + r.w, r.y + r.h}, {r.x, r.y + r.h}};
    return points;
  }
  // Enough segments that the arc looks round at its size in pixels.
  const float pixels = radius * canvas.view->scale * world.UniformScale();
  // About one segment per 3 pixels of radius: 30 pixels give 10 segments, which is 11 points per
  // corner and 44 in total.
  const int segments = std::clamp(int(pixels / 3), 3, 24);
  const Vec2 centres[4] = {{r.x + radius, r.y + radius},
                           {r.x + r.w - radius, r.y + radius},
                           {r.x + r.w - radius, r.y + r.h - radius},
                           {r.x + radius, r.y + r.h - radius}};
  for (int corner = 0; corner < 4; ++corner) {
    // With y pointing down, growing angles run clockwise on screen. Corner 0 starts at pi (due
    // left) and ends at 1.5 pi (straight up), where the next corner takes over.
    const float start = kPi + corner * kPi / 2;
    for (int i = 0; i <= segments; ++i) {
      const float t = start + (kPi / 2) * float(i) / float(segments);
      points.push_back({centres[corner].x + radius * std::cos(t), centres[corner].y + radius * std::sin(t)});
    }
  }
  return points;
}

// Whole window pixels of an unturned rectangle.
struct PixelBox {
  int x0, y0, x1, y1;
};
PixelBox ToPixelBox(const SdlCanvas& canvas, const ScreenRect& r, const Affine& world) {
  const Vec2 a = canvas.view->ToPixels(world.Apply({r.x, r.y}));
  const Vec2 b = canvas.view->ToPixels(world.Apply({r.x + r.w, r.y + r.h}));
  // The two corners are rounded, not the size, so rectangles that share an edge land on the same
  // pixel column or row without a gap.
  return {int(std::lround(a.x)), int(std::lround(a.y)), int(std::lround(b.x)), int(std::lround(b.y))};
}

// Only moved and scaled, not turned or mirrored: the renderer's own
// rectangle and copy calls draw it, which are much faster than triangles in
// the software renderer.
bool Upright(const Affine& m) { return m.b == 0 && m.c == 0 && m.a > 0 && m.d > 0; }

void FillPixels(const SdlCanvas& canvas, int x0, int y0, int x1, int y1) {
  // Empty strips are normal here: when the corners use up the full width or height, a part of the
  // cross has no area.
  if (x1 <= x0 || y1 <= y0) return;
  const SDL_Rect r{x0, y0, x1 - x0, y1 - y0};
  SDL_RenderFillRect(canvas.renderer, &r);
}

// A quarter disc of radius `r` pixels in the corner square at (x, y), with
// its centre at (cx, cy), as a triangle fan.
void FillCorner(const SdlCanvas& canvas, float cx, float cy, float r, float start, Rgba color) {
  const int segments = std::clamp(int(r / 3), 3, 24);
  std::vector<SDL_Vertex> v;
  v.reserve(segments + 2);
  const SDL_Color c{color.r, color.g, color.b, color.a};
  v.push_back({{cx, cy}, c, {0, 0}});
  for (int i = 0; i <= segments; ++i) {
    const float t = start + (kPi / 2) * float(i) / float(segments);
    v.push_back({{cx + r * std::cos(t), cy + r * std::sin(t)}, c, {0, 0}});
  }
  std::vector<int> indices;
  for (int i = 1; i <= segments; ++i) indices.insert(indices.end(), {0, i, i + 1});
  SDL_RenderGeometry(canvas.renderer, nullptr, v.data(), int(v.size()), indices.data(), int(indices.size()));
}

void FillUprightRoundedRect(const SdlCanvas& canvas, const ScreenRect& rect, float radius, const Affine& world,
                            Rgba color) {
  const PixelBox p = ToPixelBox(canvas, rect, world);
  SDL_SetRenderDrawColor(canvas.renderer, color.r, color.g, color.b, color.a);
  // An opaque fill needs no blending, which the software renderer does pixel by pixel.
  SDL_SetRenderDrawBlendMode(canvas.renderer, color.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
  // Integer halving keeps two corners from overlapping: a 101 x 41 box allows at most 20. The
  // inner max keeps the clamp's upper bound from falling below 0, which std::clamp forbids.
  const int max_r = std::min(p.x1 - p.x0, p.y1 - p.y0) / 2;
  const int r = std::clamp(int(std::lround(radius * canvas.view->scale * world.UniformScale())), 0, std::max(max_r, 0));
  if (r < 1) {
    FillPixels(canvas, p.x0, p.y0, p.x1, p.y1);
    return;
  }
  // A cross of three rectangles and the four rounded corners, none overlapping.
  FillPixels(canvas, p.x0 + r, p.y0, p.x1 - r, p.y1);
  // The side strips leave out the corner squares; a pixel covered twice would come out denser in a
  // translucent fill.
  FillPixels(canvas, p.x0, p.y0 + r, p.x0 + r, p.y1 - r);
  FillPixels(canvas, p.x1 - r, p.y0 + r, p.x1, p.y1 - r);
  const float fr = float(r);
  FillCorner(canvas, float(p.x0 + r), float(p.y0 + r), fr, kPi, color);
  FillCorner(canvas, float(p.x1 - r), float(p.y0 + r), fr, kPi * 1.5f, color);
  FillCorner(canvas, float(p.x1 - r), float(p.y1 - r), fr, 0, color);
  FillCorner(canvas, float(p.x0 + r), float(p.y1 - r), fr, kPi * 0.5f, color);
}

}  // namespace

void FillRoundedRect(const SdlCanvas& canvas, const ScreenRect& rect, float radius, const Affine& world, Rgba color) {
  if (color.a == 0 || rect.w <= 0 || rect.h <= 0) return;
  if (Upright(world)) {
    FillUprightRoundedRect(canvas, rect, radius, world, color);
    return;
  }
  const std::vector<Vec2> outline = RoundedOutline(canvas, rect, radius, world);
  std::vector<SDL_Vertex> vertices;
  vertices.reserve(outline.size() + 1);
  // Vertex 0 is the centre of the fan. The outline is convex, so triangles from the centre cover
  // it without overlapping.
  vertices.push_back(Vertex(canvas, world, {rect.x + rect.w / 2, rect.y + rect.h / 2}, color));
  for (const Vec2& p : outline) vertices.push_back(Vertex(canvas, world, p, color));
  std::vector<int> indices;
  const int n = int(outline.size());
  for (int i = 0; i < n; ++i) {
    indices.push_back(0);
    indices.push_back(1 + i);
    indices.push_back(1 + (i + 1) % n);
  }
  SDL_RenderGeometry(canvas.renderer, nullptr, vertices.data(), int(vertices.size()), indices.data(), int(indices.size()));
}

void OutlineRoundedRect(const SdlCanvas& canvas, const ScreenRect& rect, float radius, float width,
                        const Affine& world, Rgba color) {
  if (color.a == 0 || rect.w <= 0 || rect.h <= 0 || width <= 0) return;
  width = std::min(width, std::min(rect.w, rect.h) / 2);
  const ScreenRect inner{rect.x + width, rect.y + width, rect.w - 2 * width, rect.h - 2 * width};
  const std::vector<Vec2> outer_points = RoundedOutline(canvas, rect, radius, world);
  // The inner outline takes the same number of points, so the ring pairs them up.
  std::vector<Vec2> inner_points;
  inner_points.reserve(outer_points.size());
  // The same centres serve both arcs, so the band keeps its width round the corner: radius 20 and
  // width 4 give an inner radius of 16.
  const float inner_radius = std::max(0.0f, std::min(radius, std::min(rect.w, rect.h) / 2) - width);
  const float sx = rect.w > 0 ? inner.w / rect.w : 0;
  const float sy = rect.h > 0 ? inner.h / rect.h : 0;
  const std::vector<Vec2> probe = RoundedOutline(canvas, inner, inner_radius, world);
  // A smaller radius can mean fewer segments: at scale 1, in a large enough rectangle, radius 60
  // with width 30 gives 84 outer points but 44 inner ones. Then the outer points are scaled into
  // the inner rectangle instead, which keeps the index pairs valid.
  if (probe.size() == outer_points.size()) {
    inner_points = probe;
  } else {
    for (const Vec2& p : outer_points) inner_points.push_back({inner.x + (p.x - rect.x) * sx, inner.y + (p.y - rect.y) * sy});
  }
  std::vector<SDL_Vertex> vertices;
  std::vector<int> indices;
  const int n = int(outer_points.size());
  for (int i = 0; i < n; ++i) {
    vertices.push_back(Vertex(canvas, world, outer_points[i], color));
    vertices.push_back(Vertex(canvas, world, inner_points[i], color));
  }
  for (int i = 0; i < n; ++i) {
    // Even vertices are outer, odd ones inner, so points i and i + 1 span a quad of two triangles:
    // for i = 0 these are 0, 2, 1 and 1, 2, 3.
    const int o0 = 2 * i, i0 = 2 * i + 1, o1 = 2 * ((i + 1) % n), i1 = 2 * ((i + 1) % n) + 1;
    indices.insert(indices.end(), {o0, o1, i0, i0, o1, i1});
  }
  SDL_RenderGeometry(canvas.renderer, nullptr, vertices.data(), int(vertices.size()), indices.data(), int(indices.size()));
}

void DrawTexture(const SdlCanvas& canvas, SDL_Texture* texture, const ScreenRect& r, const Affine& world, Rgba color) {
  if (!texture || color.a == 0 || r.w <= 0 || r.h <= 0) return;
  if (Upright(world)) {
    const Vec2 a = canvas.view->ToPixels(world.Apply({r.x, r.y}));
    const Vec2 b = canvas.view->ToPixels(world.Apply({r.x + r.w, r.y + r.h}));
    const SDL_FRect to{a.x, a.y, b.x - a.x, b.y - a.y};
    SDL_SetTextureColorMod(texture, color.r, color.g, color.b);
    SDL_SetTextureAlphaMod(texture, color.a);
    int tw = 0, th = 0;
    SDL_QueryTexture(texture, nullptr, nullptr, &tw, &th);
    // A 120 x 40 texture bound for 120.8 x 39.6 is copied pixel for pixel; at 122 wide it is
    // stretched, as the difference is no longer under 1.5.
    if (std::fabs(to.w - float(tw)) < 1.5f && std::fabs(to.h - float(th)) < 1.5f) {
      // Drawn at its own size (text): a plain copy, no stretching.
      const SDL_Rect exact{int(std::lround(a.x)), int(std::lround(a.y)), tw, th};
      SDL_RenderCopy(canvas.renderer, texture, nullptr, &exact);
    } else {
      SDL_RenderCopyF(canvas.renderer, texture, nullptr, &to);
    }
    return;
  }
  // Here the tint travels in the vertex colours, so the texture's modulation is set back to
  // neutral.
  SDL_SetTextureColorMod(texture, 255, 255, 255);
  SDL_SetTextureAlphaMod(texture, 255);
  const SDL_Vertex vertices[4] = {Vertex(canvas, world, {r.x, r.y}, color, 0, 0),
                                  Vertex(canvas, world, {r.x + r.w, r.y}, color, 1, 0),
                                  Vertex(canvas, world, {r.x + r.w, r.y + r.h}, color, 1, 1),
                                  Vertex(canvas, world, {r.x, r.y + r.h}, color, 0, 1)};
  const int indices[6] = {0, 1, 2, 0, 2, 3};
  SDL_RenderGeometry(canvas.renderer, texture, vertices, 4, indices, 6);
}

void DrawLine(const SdlCanvas& canvas, Vec2 from, Vec2 to, float width, const Affine& world, Rgba color) {
  const float dx = to.x - from.x, dy = to.y - from.y;
  const float len = std::sqrt(dx * dx + dy * dy);
  if (len <= 0 || color.a == 0) return;
  // The offset is half the width at right angles to the line: from (0, 0) to (10, 0) with width 4
  // it is (0, 2), so the band covers y from -2 to 2.
  const float nx = -dy / len * width / 2, ny = dx / len * width / 2;
  const SDL_Vertex vertices[4] = {Vertex(canvas, world, {from.x + nx, from.y + ny}, color),
                                  Vertex(canvas, world, {to.x + nx, to.y + ny}, color),
                                  Vertex(canvas, world, {to.x - nx, to.y - ny}, color),
                                  Vertex(canvas, world, {from.x - nx, from.y - ny}, color)};
  const int indices[6] = {0, 1, 2, 0, 2, 3};
  SDL_RenderGeometry(canvas.renderer, nullptr, vertices, 4, indices, 6);
}

Rgba Darker(Rgba c, float amount) {
  // An amount of 0.25 turns a channel of 200 into 150. The clamp keeps the result within a byte
  // when the amount lies outside 0..1.
  const float k = std::clamp(1.0f - amount, 0.0f, 1.0f);
  return {std::uint8_t(c.r * k), std::uint8_t(c.g * k), std::uint8_t(c.b * k), c.a};
}

}  // namespace zw
