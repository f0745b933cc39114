// What the window's painter and input share: how layout units map to window
// pixels, each object's turn and scale, the order in which objects are drawn
// (and so which one is on top), and the open drop-down list.
#pragma once

#include <functional>
#include <vector>

#include "platform/scene_types.h"

namespace zw {

class Scene;
class SceneObject;

// A 2-D affine map: (x, y) -> (a x + c y + tx, b x + d y + ty).
struct Affine {
  float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

  Vec2 Apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
  // this after `inner`.
  Affine Then(const Affine& inner) const;
  // False when the map squeezes everything to a line or a point.
  bool Invert(Affine& out) const;
  // The mean length change, for picking a font size that stays sharp.
  float UniformScale() const;
  bool IsIdentity() const { return a == 1 && b == 0 && c == 0 && d == 1 && tx == 0 && ty == 0; }
};

// The object's turn and scale about its pivot, as a map from the object's
// unturned layout rectangle to the screen, parents' turns included.
Affine WorldTransform(const SceneObject& object);

// Visits every object that draws, in drawing order (a parent before its
// children, children in order, top-level canvases in order, a disabled canvas
// skipped), with its world transform and the screen rectangle it is clipped
// to (inside a list container; nullptr when nothing clips it). Hidden
// subtrees are skipped, and so are list rows wholly outside their container.
using DrawnVisitor = std::function<void(SceneObject&, const Affine&, const ScreenRect* clip)>;
void ForEachDrawn(Scene& scene, const DrawnVisitor& visit);

// Scrolls a list container by `delta` layout units (positive: towards the
// end), within its content.
void ScrollStack(SceneObject& container, float delta);

bool Overlaps(const ScreenRect& a, const ScreenRect& b);
ScreenRect Intersection(const ScreenRect& a, const ScreenRect& b);

// The reference layout scaled to fit the window: one layout unit is `scale`
// pixels; the layout-unit screen is the window in layout units, so anchored
// objects stretch with the window while the reference aspect stays exact.
struct SdlView {
  Vec2 reference{1080, 1920};
  float scale = 0.5f;
  int pixel_width = 540;
  int pixel_height = 960;

  // Sets the window's pixel size and the scene's layout-unit screen size.
  void Resize(Scene& scene, int width, int height);
  Vec2 ToPixels(Vec2 layout) const { return {layout.x * scale, layout.y * scale}; }
  Vec2 ToLayout(float px, float py) const { return {px / scale, py / scale}; }

  // Interaction state the painter shows.
  SceneObject* pressed = nullptr;        // the control the pointer went down on, while held
  SceneObject* open_dropdown = nullptr;  // the drop-down whose list is open
  int list_first = 0;                    // first entry shown when the list scrolls
};

// Where the open list of a drop-down lies, in layout units of the screen:
// one row per entry shown, of the drop-down's own height, below it when there
// is room, else above, else as many rows as the screen takes (scrolled).
struct DropdownListLayout {
  ScreenRect frame;
  std::vector<ScreenRect> rows;  // rows[i] shows entry first + i
  int first = 0;
  int visible = 0;
};
DropdownListLayout LayOutDropdownList(const SdlView& view, const Scene& scene, const SceneObject& dropdown);

// Whether the object is still part of the scene's tree (not freed, not
// destroyed). Finds it by address only, never reading a freed object.
bool InTree(Scene& scene, const SceneObject* object);

// True for the objects that take a tap: buttons, fields, drop-downs and
// toggles, and any other object whose tap calls a handler.
bool IsControl(const SceneObject& object);

}  // namespace zw
