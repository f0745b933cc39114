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
  radius = std::clamp(radius, 0.0f, std::min(r.w, r.h) / 2);
  if (radius <= 0.5f) {
    points = {{r.x, r.y}, {r.x + r.w, r.y}, {r.x + r.w, r.y + r.h}, {r.x, r.y + r.h}};
    return points;
  }
  // Enough segments that the arc looks round at its size in pixels.
  const float pixels = radius * canvas.view->scale * world.UniformScale();
  const int segments = std::clamp(int(pixels / 3), 3, 24);
  const Vec2 centres[4] = {{r.x + radius, r.y + radius},
                           {r.x + r.w - radius, r.y + radius},
                           {r.x + r.w - radius, r.y + r.h - radius},
                           {r.x + radius, r.y + r.h - radius}};
  for (int corner = 0; corner < 4; ++corner) {
    const float start = kPi + corner * kPi / 2;
    for (int i = 0; i <= segments; ++i) {
      const float t = start + (kPi / 2) * float(i) / float(segments);
      points.push_back({centres[corner].x + radius * std::cos(t), centres[corner].y + radius * std::sin(t)});
    }
  }
  return points;
}

}  // namespace

void FillRoundedRect(const SdlCanvas& canvas, const ScreenRect& rect, float radius, const Affine& world, Rgba color) {
  if (color.a == 0 || rect.w <= 0 || rect.h <= 0) return;
  const std::vector<Vec2> outline = RoundedOutline(canvas, rect, radius, world);
  std::vector<SDL_Vertex> vertices;
  vertices.reserve(outline.size() + 1);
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
  const float inner_radius = std::max(0.0f, std::min(radius, std::min(rect.w, rect.h) / 2) - width);
  const float sx = rect.w > 0 ? inner.w / rect.w : 0;
  const float sy = rect.h > 0 ? inner.h / rect.h : 0;
  const std::vector<Vec2> probe = RoundedOutline(canvas, inner, inner_radius, world);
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
    const int o0 = 2 * i, i0 = 2 * i + 1, o1 = 2 * ((i + 1) % n), i1 = 2 * ((i + 1) % n) + 1;
    indices.insert(indices.end(), {o0, o1, i0, i0, o1, i1});
  }
  SDL_RenderGeometry(canvas.renderer, nullptr, vertices.data(), int(vertices.size()), indices.data(), int(indices.size()));
}

void DrawTexture(const SdlCanvas& canvas, SDL_Texture* texture, const ScreenRect& r, const Affine& world, Rgba color) {
  if (!texture || color.a == 0 || r.w <= 0 || r.h <= 0) return;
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
  const float nx = -dy / len * width / 2, ny = dx / len * width / 2;
  const SDL_Vertex vertices[4] = {Vertex(canvas, world, {from.x + nx, from.y + ny}, color),
                                  Vertex(canvas, world, {to.x + nx, to.y + ny}, color),
                                  Vertex(canvas, world, {to.x - nx, to.y - ny}, color),
                                  Vertex(canvas, world, {from.x - nx, from.y - ny}, color)};
  const int indices[6] = {0, 1, 2, 0, 2, 3};
  SDL_RenderGeometry(canvas.renderer, nullptr, vertices, 4, indices, 6);
}

Rgba Darker(Rgba c, float amount) {
  const float k = std::clamp(1.0f - amount, 0.0f, 1.0f);
  return {std::uint8_t(c.r * k), std::uint8_t(c.g * k), std::uint8_t(c.b * k), c.a};
}

}  // namespace zw
