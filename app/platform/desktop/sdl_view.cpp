/*
 * Holds the geometry that drawing relies on: affine transforms, the walk over the drawn objects,
 * the scale between window and layout, and the place of an open list. ForEachDrawn passes each
 * shown object to the visitor with its accumulated transform and clip, parents before children.
 * Resize sets the scale and screen size in layout units and should run before anything is laid out
 * against them.
 */
#include "platform/desktop/sdl_view.h"

#include <algorithm>
#include <cmath>

#include "platform/scene.h"

namespace zw {

// The result applies in first and this transform second. With this a move by 10 and in a scale of
// 2, x = 3 goes to 6 and then 16.
Affine Affine::Then(const Affine& in) const {
  Affine r;
  r.a = a * in.a + c * in.b;
  r.b = b * in.a + d * in.b;
  r.c = a * in.c + c * in.d;
  r.d = b * in.c + d * in.d;
  r.tx = a * in.tx + c * in.ty + tx;
  r.ty = b * in.tx + d * in.ty + ty;
  return r;
}

// Returns false and leaves out untouched when the transform flattens the plane, as with a scale of
// 0. Pass a separate object as out, because the fields are still read while it is written.
bool Affine::Invert(Affine& out) const {
  const float det = a * d - b * c;
  if (std::fabs(det) < 1e-9f) return false;
  out.a = d / det;
  out.b = -b / det;
  out.c = -c / det;
  out.d = a / det;
  out.tx = -(out.a * tx + out.c * ty);
  out.ty = -(out.b * tx + out.d * ty);
  return true;
}

// The square root of the change in area, a single factor for uneven scales too: 2 by 8 gives 4.
// SdlText uses it to choose a font size.
float Affine::UniformScale() const { return std::sqrt(std::fabs(a * d - b * c)); }

namespace {

// Turn and scale about the object's pivot, in layout units.
Affine LocalTransform(const SceneObject& o) {
  const RectLayout& l = o.layout;
  if (l.rotation == 0 && l.scale.x == 1 && l.scale.y == 1) return {};
  const ScreenRect r = o.ResolvedRect();
  const float px = r.x + l.pivot.x * r.w;
  const float py = r.y + l.pivot.y * r.h;
  const float rad = l.rotation * 3.14159265358979f / 180.0f;
  const float cs = std::cos(rad), sn = std::sin(rad);
  // Clockwise on a screen whose y grows downwards.
  Affine m;
  m.a = cs * l.scale.x;
  m.b = sn * l.scale.x;
  m.c = -sn * l.scale.y;
  m.d = cs * l.scale.y;
  // Chosen so that the pivot maps to itself: with the pivot at x = 100 and a scale of 2, tx is
  // -100, so 100 stays at 100 and 110 goes to 120.
  m.tx = px - (m.a * px + m.c * py);
  m.ty = py - (m.b * px + m.d * py);
  return m;
}

void Visit(SceneObject& o, const Affine& parent, const ScreenRect* clip, const DrawnVisitor& visit) {
  // Returning here leaves out the whole subtree, unlike an object whose visible flag is off, which
  // is still visited.
  if (!o.shown() || o.destroyed()) return;
  if (o.kind() == ObjectKind::Canvas && !o.canvas_enabled) return;
  const Affine local = LocalTransform(o);
  const Affine world = local.IsIdentity() ? parent : parent.Then(local);
  visit(o, world, clip);
  ScreenRect inner;
  const ScreenRect* child_clip = clip;
  // A clip is an upright rectangle in layout units, so an enabled stack under a turn or scale does
  // not clip.
  const bool clips = o.stack.enabled && world.IsIdentity();
  if (clips) {
    // Nested stacks can only narrow the clip. The pointer handed on refers to this local, so a
    // visitor must not keep it after it returns.
    inner = clip ? Intersection(*clip, o.ResolvedRect()) : o.ResolvedRect();
    child_clip = &inner;
  }
  for (const auto& child : o.children()) {
    // Children scrolled out of view are skipped with all they contain. The layout rectangle of a
    // turned child does not tell where it is drawn, so it is kept.
    if (clips && child->layout.rotation == 0 && !Overlaps(child->ResolvedRect(), inner)) continue;
    Visit(*child, world, child_clip, visit);
  }
}

}  // namespace

Affine WorldTransform(const SceneObject& object) {
  std::vector<const SceneObject*> chain;
  for (const SceneObject* o = &object; o; o = o->parent()) chain.push_back(o);
  Affine m;
  // Goes from the outermost ancestor inwards, since Then applies its argument first.
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    const Affine local = LocalTransform(**it);
    if (!local.IsIdentity()) m = m.Then(local);
  }
  return m;
}

void ForEachDrawn(Scene& scene, const DrawnVisitor& visit) {
  for (const auto& top : scene.root().children()) Visit(*top, Affine{}, nullptr, visit);
}

void ScrollStack(SceneObject& container, float delta) {
  const float room = container.StackContentHeight() - container.ResolvedRect().h;
  // Content 900 high in a container of 600 scrolls from 0 to 300. Content that fits gives negative
  // room, and the inner max keeps the clamp's bounds in order.
  container.stack.scroll = std::clamp(container.stack.scroll + delta, 0.0f, std::max(0.0f, room));
}

bool Overlaps(const ScreenRect& a, const ScreenRect& b) {
  // Strict comparisons: rectangles that merely share an edge do not overlap.
  return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

ScreenRect Intersection(const ScreenRect& a, const ScreenRect& b) {
  const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  const float x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
  // Rectangles that lie apart give a width or height of 0, not a negative one, which the painter
  // uses to mean no clip.
  return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

void SdlView::Resize(Scene& scene, int width, int height) {
  // At least one pixel, so that the scale stays above zero for the divisions below.
  pixel_width = std::max(width, 1);
  pixel_height = std::max(height, 1);
  // The smaller ratio lets the whole reference area fit. For a reference of 1000 by 500 and a
  // window of 1500 by 1000 the scale is 1.5 and the screen 1000 by about 667 units.
  scale = std::min(pixel_width / reference.x, pixel_height / reference.y);
  scene.screen_size = {pixel_width / scale, pixel_height / scale};
}

DropdownListLayout LayOutDropdownList(const SdlView& view, const Scene& scene, const SceneObject& dropdown) {
  DropdownListLayout out;
  const ScreenRect box = dropdown.ResolvedRect();
  const Affine m = WorldTransform(dropdown);
  // The list lies along the drop-down as drawn (turned drop-downs keep an upright list).
  const Vec2 top_left = m.Apply({box.x, box.y});
  const Vec2 bottom_right = m.Apply({box.x + box.w, box.y + box.h});
  const float x = std::min(top_left.x, bottom_right.x);
  const float w = std::fabs(bottom_right.x - top_left.x);
  const float top = std::min(top_left.y, bottom_right.y);
  const float bottom = std::max(top_left.y, bottom_right.y);
  const float row_h = std::max(bottom - top, 40.0f);
  const float screen_h = scene.screen_size.y;
  const int count = int(dropdown.dropdown.options.size());
  const int fit_below = int((screen_h - bottom) / row_h);
  const int fit_above = int(top / row_h);
  const int fit_screen = std::max(1, int(screen_h / row_h));
  float y0 = bottom;
  // Tries below the drop-down, then above, then centred on the screen. With a screen 1000 high and
  // the box from 400 to 450, 11 rows fit below and 8 above; 15 options are centred from 125, and
  // 25 show 20 rows and scroll.
  if (count <= fit_below) {
    out.visible = count;
  } else if (count <= fit_above) {
    out.visible = count;
    y0 = top - count * row_h;
  } else {
    out.visible = std::min(count, fit_screen);
    y0 = std::max(0.0f, (screen_h - out.visible * row_h) / 2);
  }
  // Keeps the last page full: 25 options with 20 visible allow a first row of at most 5.
  out.first = std::clamp(view.list_first, 0, std::max(0, count - out.visible));
  out.frame = {x, y0, w, out.visible * row_h};
  for (int i = 0; i < out.visible; ++i) out.rows.push_back({x, y0 + i * row_h, w, row_h});
  return out;
}

// Compares addresses and reads the object only once it is found in the tree, so a pointer to an
// object that has already been freed may be passed.
bool InTree(Scene& scene, const SceneObject* object) {
  if (!object) return false;
  std::vector<SceneObject*> stack{&scene.root()};
  while (!stack.empty()) {
    SceneObject* o = stack.back();
    stack.pop_back();
    if (o == object) return !o->destroyed();
    for (const auto& child : o->children()) stack.push_back(child.get());
  }
  return false;
}

bool IsControl(const SceneObject& object) {
  switch (object.kind()) {
    case ObjectKind::Button:
    case ObjectKind::InputField:
    case ObjectKind::Dropdown:
    case ObjectKind::Toggle: return true;
    // An image or a panel whose tap calls a handler is as much a control as a button.
    default: return !object.on_click.empty();
  }
}

}  // namespace zw
