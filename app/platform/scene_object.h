// A named node of the screen tree. Every kind of object is this one class:
// the kind says which of the element fields below mean something.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scene_types.h"

namespace zw {

class Component;
class Scene;
class SceneObject;
class PictureSource;

enum class ObjectKind { Object, Canvas, Panel, Image, Picture, Label, Button, InputField, Dropdown, Toggle };

std::string_view KindName(ObjectKind kind);

// A handler reference of a button or field event, as the screen names it.
struct HandlerRef {
  std::string component;  // class name of the component that publishes the handler
  std::string handler;    // name in that component's handler table
  std::string argument;   // fixed text passed to handlers that take one
  bool empty() const { return handler.empty(); }
};

struct LabelData {
  std::string text;
  int font_size = 40;
  bool bold = false;
  TextAlign align = TextAlign::MiddleLeft;
  Rgba color{20, 24, 31, 255};
  int fitted_from = 0;  // the size the screen gave, once code fitted the text to the label (Helper::FitText)
};

struct InputFieldData {
  std::string text;
  ContentType content_type = ContentType::Standard;
  int character_limit = 0;  // 0: no limit
  bool focused = false;
  SceneObject* text_label = nullptr;   // the label that shows the text ("Text" child)
  SceneObject* placeholder = nullptr;  // the placeholder label ("Placeholder" child)
  HandlerRef on_value_changed;
  HandlerRef on_end_edit;
  HandlerRef on_select;
};

// A list container: its shown children stack downwards from its top, each as
// tall as its own rectangle, `spacing` apart, all moved up by `scroll`. The
// window clips them to the container and scrolls it by drag or wheel.
struct StackData {
  bool enabled = false;
  float spacing = 0;
  float scroll = 0;
};

struct DropdownData {
  std::vector<std::string> options;
  int value = 0;
  SceneObject* caption = nullptr;  // the label that shows the chosen entry ("Label" child)
  HandlerRef on_value_changed;
};

class SceneObject {
 public:
  SceneObject(Scene& scene, std::string name, ObjectKind kind);
  ~SceneObject();
  SceneObject(const SceneObject&) = delete;
  SceneObject& operator=(const SceneObject&) = delete;

  const std::string& name() const { return name_; }
  ObjectKind kind() const { return kind_; }
  Scene& scene() const { return scene_; }
  SceneObject* parent() const { return parent_; }
  const std::vector<std::unique_ptr<SceneObject>>& children() const { return children_; }

  // Shown: the object's own switch. Shown in tree: shown together with every parent.
  bool shown() const { return shown_; }
  bool ShownInTree() const;
  void SetShown(bool shown);
  bool destroyed() const { return destroyed_; }

  // The object itself first, then each child's subtree in child order, hidden
  // objects included; the first exact, case-sensitive match.
  SceneObject* FindInChildren(std::string_view name);
  // "a/b/c": a descendant named c under b under a (each step a FindInChildren).
  SceneObject* FindPath(std::string_view path);

  // Components attached to this object, in attachment order.
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
  Component* FindComponent(std::string_view class_name) const;
  template <typename T>
  T* Get() const;

  // Layout.
  RectLayout layout;
  ScreenRect ResolvedRect() const;  // in reference units of the whole screen
  float RectWidth() const { return ResolvedRect().w; }
  StackData stack;
  // The height of the stacked children with their spacing (list containers).
  float StackContentHeight() const;

  // Drawing.
  Rgba color{255, 255, 255, 0};  // panel / image fill; alpha 0 draws nothing
  std::string sprite;            // image file of the resources
  bool visible = true;           // drawing switch (a hidden object draws nothing anyway)
  float corner_radius = 0;
  PictureSource* picture = nullptr;  // the camera picture surface
  bool canvas_enabled = true;    // canvases only

  // Elements (meaningful per kind).
  LabelData label;
  InputFieldData input;
  DropdownData dropdown;
  bool toggle_on = false;
  bool interactable = true;
  HandlerRef on_click;  // buttons, and toggles for their change

  // Label text (labels only; other kinds keep it but nothing draws it).
  const std::string& text() const { return label.text; }
  void SetText(std::string text) { label.text = std::move(text); }

  // Input field text; updates the field's text label and raises nothing.
  const std::string& FieldText() const { return input.text; }
  void SetFieldTextQuiet(std::string text);

  // Drop-down.
  void ClearOptions();
  void AddOption(std::string text);
  void SetDropdownValueQuiet(int index);
  void RefreshShownValue();

  // Tree building (loader, row templates).
  SceneObject* AddChild(std::unique_ptr<SceneObject> child);
  Component* AddComponent(std::unique_ptr<Component> component);

 private:
  friend class Scene;

  Scene& scene_;
  std::string name_;
  ObjectKind kind_;
  SceneObject* parent_ = nullptr;
  std::vector<std::unique_ptr<SceneObject>> children_;
  std::vector<std::unique_ptr<Component>> components_;
  bool shown_ = true;
  bool destroyed_ = false;
};

}  // namespace zw

#include "platform/component.h"

namespace zw {
template <typename T>
T* SceneObject::Get() const {
  for (const auto& c : components_) {
    if (auto* t = dynamic_cast<T*>(c.get())) return t;
  }
  return nullptr;
}
}  // namespace zw
