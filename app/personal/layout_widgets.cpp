#include "personal/layout_widgets.h"

#include <cmath>

#include "platform/scene.h"
#include "platform/scene_object.h"

namespace zw {

namespace {
// The parent's size, or nothing when the object has no parent rectangle.
bool ParentSize(const SceneObject& object, Vec2& size) {
  const SceneObject* parent = object.parent();
  if (!parent) return false;
  const ScreenRect r = parent->ResolvedRect();
  if (r.w <= 0 || r.h <= 0) return false;
  size = {r.w, r.h};
  return true;
}
}  // namespace

void ui_iphonefit::Created() { Fit(); }

void ui_iphonefit::Update() {
  Vec2 size;
  if (ParentSize(object(), size) && !(size == fitted_for_)) Fit();
}

void ui_iphonefit::Fit() {
  Vec2 size;
  if (!ParentSize(object(), size)) return;
  fitted_for_ = size;
  const float r = size.x / size.y;
  RectLayout& layout = object().layout;
  layout.anchor_min = {0.5f - 0.5f / r, 0.5f - 0.5f * r};
  layout.anchor_max = {0.5f + 0.5f / r, 0.5f + 0.5f * r};
  layout.offset_min = {0, 0};
  layout.offset_max = {0, 0};
}

void stretchtoscreen::Created() {
  // The scene is drawn with an orthographic mapping of one layout unit per
  // screen unit, so the screen corners are the world corners.
  const Vec2 screen = scene().screen_size;
  object().layout.rotation = 270;
  object().layout.scale = {std::fabs(screen.y), std::fabs(screen.x)};
}

void turnaround::Update() { object().layout.rotation += static_cast<float>(time().delta) * -9 * 20; }

const FieldTable& wobble::StaticFields() {
  static const FieldTable table = FieldTable().Add("scl", &wobble::scl).Add("rnnr", &wobble::rnnr);
  return table;
}

void wobble::Update() {
  rnnr += static_cast<float>(time().delta) * 12;
  scl = std::sin(rnnr) * 0.12f + 1.12f;
  object().layout.scale = {scl, scl};
}

}  // namespace zw
