/*
 * Keeps one node of the screen tree: its place under a parent, lookup by name, layout and the text
 * its labels show. Geometry is worked out on request from anchors, offsets and parents, and is not
 * cached. SetShown, AddChild and AddComponent report to the scene through TreeChanged, and
 * SetShown also starts the enabling or disabling of components when the shown-in-tree state turns.
 * The field and drop-down setters refresh the linked labels and raise no handler, so the scene can
 * store a value before it calls one.
 */
#include "platform/scene_object.h"

#include <algorithm>

#include "platform/scene.h"

namespace zw {

std::string_view KindName(ObjectKind kind) {
  switch (kind) {
    case ObjectKind::Object: return "object";
    case ObjectKind::Canvas: return "canvas";
    case ObjectKind::Panel: return "panel";
    case ObjectKind::Image: return "image";
    case ObjectKind::Picture: return "picture";
    case ObjectKind::Label: return "label";
    case ObjectKind::Button: return "button";
    case ObjectKind::InputField: return "input";
    case ObjectKind::Dropdown: return "dropdown";
    case ObjectKind::Toggle: return "toggle";
  }
  return "object";
}

SceneObject::SceneObject(Scene& scene, std::string name, ObjectKind kind)
    : scene_(scene), name_(std::move(name)), kind_(kind) {}

// Defined here, where Component is a complete type, as unique_ptr needs in order to delete the
// components.
SceneObject::~SceneObject() = default;

bool SceneObject::ShownInTree() const {
  for (const SceneObject* o = this; o; o = o->parent_) {
    if (!o->shown_ || o->destroyed_) return false;
  }
  return true;
}

void SceneObject::SetShown(bool shown) {
  if (shown_ == shown || destroyed_) return;
  const bool was_in_tree = ShownInTree();
  shown_ = shown;
  scene_.TreeChanged();
  const bool now_in_tree = ShownInTree();
  // Under a hidden parent both tests are false, so only the switch changes and the components hear
  // nothing until the parent is shown.
  if (was_in_tree != now_in_tree) scene_.OnShownInTreeChanged(*this, now_in_tree);
}

SceneObject* SceneObject::FindInChildren(std::string_view name) {
  if (name_ == name) return this;
  for (const auto& child : children_) {
    if (SceneObject* found = child->FindInChildren(name)) return found;
  }
  return nullptr;
}

// The first match of each step is final: if the first "a" has no "b" below it, "a/b" fails even
// when another "a" has one. An empty path gives nullptr.
SceneObject* SceneObject::FindPath(std::string_view path) {
  SceneObject* at = nullptr;
  bool first = true;
  while (!path.empty()) {
    const auto slash = path.find('/');
    const std::string_view step = path.substr(0, slash);
    SceneObject* found = nullptr;
    if (first) {
      found = FindInChildren(step);
    } else {
      // Later steps look below the object found so far, never at it.
      for (const auto& child : at->children_) {
        if ((found = child->FindInChildren(step))) break;
      }
    }
    if (!found) return nullptr;
    at = found;
    first = false;
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  return at;
}

Component* SceneObject::FindComponent(std::string_view class_name) const {
  for (const auto& c : components_) {
    if (c->ClassName() == class_name) return c.get();
  }
  return nullptr;
}

namespace {
float OwnHeight(const RectLayout& l, float parent_height) {
  // Anchors 0 to 1 with offsets 20 and -20 in a parent 500 high give 500 - 20 - 20 = 460.
  return (l.anchor_max.y - l.anchor_min.y) * parent_height + l.offset_max.y - l.offset_min.y;
}
}  // namespace

ScreenRect SceneObject::ResolvedRect() const {
  ScreenRect p{0, 0, scene_.screen_size.x, scene_.screen_size.y};
  if (parent_ && parent_ != &scene_.root()) p = parent_->ResolvedRect();
  const float left = p.x + layout.anchor_min.x * p.w + layout.offset_min.x;
  const float right = p.x + layout.anchor_max.x * p.w + layout.offset_max.x;
  float top = p.y + layout.anchor_min.y * p.h + layout.offset_min.y;
  float bottom = p.y + layout.anchor_max.y * p.h + layout.offset_max.y;
  if (parent_ && parent_->stack.enabled) {
    // Three children 100 high with spacing 10 and scroll 30 get shifts of -30, 80 and 190. Hidden
    // and destroyed siblings take no room.
    float shift = -parent_->stack.scroll;
    for (const auto& sibling : parent_->children_) {
      if (sibling.get() == this) break;
      if (sibling->shown_ && !sibling->destroyed_) shift += OwnHeight(sibling->layout, p.h) + parent_->stack.spacing;
    }
    top += shift;
    bottom += shift;
  }
  return {left, top, right - left, bottom - top};
}

float SceneObject::StackContentHeight() const {
  const float h = ResolvedRect().h;
  float total = 0;
  int count = 0;
  for (const auto& child : children_) {
    if (!child->shown_ || child->destroyed_) continue;
    total += OwnHeight(child->layout, h);
    ++count;
  }
  // Spacing lies only between children, so three of 100 with spacing 10 need 320. The test keeps
  // an empty stack at 0 instead of minus one spacing.
  return count > 0 ? total + stack.spacing * float(count - 1) : 0;
}

namespace {
std::string Masked(const std::string& text) {
  std::string out;
  for (unsigned char c : text) {
    if ((c & 0xC0) != 0x80) out += '*';  // one mark per UTF-8 character
  }
  return out;
}
}  // namespace

void SceneObject::SetFieldTextQuiet(std::string text) {
  input.text = std::move(text);
  if (input.text_label) {
    // Only the label gets the masked text; input.text keeps what was entered, and handlers receive
    // that.
    input.text_label->SetText(input.content_type == ContentType::Password ? Masked(input.text) : input.text);
  }
  if (input.placeholder) input.placeholder->SetShown(input.text.empty());
}

void SceneObject::ClearOptions() {
  dropdown.options.clear();
  dropdown.value = 0;
  RefreshShownValue();
}

void SceneObject::AddOption(std::string text) {
  dropdown.options.push_back(std::move(text));
  if (dropdown.options.size() == 1) RefreshShownValue();
}

void SceneObject::SetDropdownValueQuiet(int index) {
  const int last = int(dropdown.options.size()) - 1;
  // std::clamp needs an upper bound not below the lower one, and an empty list makes last -1. With
  // three options, index 7 becomes 2.
  dropdown.value = std::clamp(index, 0, std::max(last, 0));
  RefreshShownValue();
}

void SceneObject::RefreshShownValue() {
  if (!dropdown.caption) return;
  const int v = dropdown.value;
  // The value is 0 for an empty list too, so the range test is what gives an empty caption there.
  dropdown.caption->SetText(v >= 0 && v < int(dropdown.options.size()) ? dropdown.options[v] : "");
}

SceneObject* SceneObject::AddChild(std::unique_ptr<SceneObject> child) {
  child->parent_ = this;
  children_.push_back(std::move(child));
  scene_.TreeChanged();
  // The vector holds pointers, so the returned object stays in place when the vector grows. Adding
  // wakes nothing; Created comes with Scene::Awaken.
  return children_.back().get();
}

Component* SceneObject::AddComponent(std::unique_ptr<Component> component) {
  component->object_ = this;
  components_.push_back(std::move(component));
  scene_.TreeChanged();
  return components_.back().get();
}

}  // namespace zw
