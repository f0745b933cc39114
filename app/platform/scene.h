// The screen tree: the objects built from the screen description, the frame
// walk over their components, the tasks, and the events of the input.
//
// No tree edits while the tree is walked: an object destroyed during a walk
// is marked at once (hidden, components told) and freed after the walk; an
// object created during the frame's component walk gets its first Update in
// the next frame.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/component_registry.h"
#include "platform/handler_table.h"
#include "platform/scene_object.h"
#include "platform/task_scheduler.h"

namespace zw {

struct Platform;

struct FrameTime {
  long frame = 0;     // 1 in the first frame
  double time = 0;    // clock seconds at the start of this frame
  double delta = 0;   // seconds since the previous frame
};

class Scene {
 public:
  Scene(Platform& platform, const ComponentRegistry& registry);
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  Platform& platform() const { return platform_; }
  const ComponentRegistry& registry() const { return registry_; }
  const FrameTime& time() const { return time_; }
  TaskScheduler& tasks() { return tasks_; }

  // The invisible root; the screen's top-level objects are its children.
  SceneObject& root() { return *root_; }
  // Top-level lookup: the first object of that name anywhere, hidden ones included.
  SceneObject* Find(std::string_view name) { return root_->FindInChildren(name); }
  // "parent/child" path, each step searched under the previous one.
  SceneObject* FindPath(std::string_view path) { return root_->FindPath(path); }
  // The first component of that class near `from` (the object, then its
  // ancestors), else anywhere in pre-order.
  Component* FindComponent(std::string_view class_name, SceneObject* from = nullptr);
  template <typename T>
  T* FindComponent(SceneObject* from = nullptr) {
    return static_cast<T*>(FindComponent(T::kClassName, from));
  }

  // Screen size in layout units (the reference layout until a window says otherwise).
  Vec2 screen_size{1080, 1920};
  // The layout size the screen description is made for; a window scales it to fit.
  Vec2 reference_size{1080, 1920};

  // Runs Created for every component of the subtree in pre-order, then
  // Enabled for those shown in the tree.
  void Awaken(SceneObject& subtree);
  // Hides, tells the components and frees the object (after the walk when walking).
  void Destroy(SceneObject* object);
  bool walking() const { return walk_depth_ > 0; }

  // Row templates of the screen description.
  void SetTemplates(nlohmann::json templates) { templates_ = std::move(templates); }
  bool HasTemplate(std::string_view name) const;
  // Builds the template's objects under `parent` and wakes them. On failure
  // returns nullptr and the reason in `error`.
  SceneObject* Instantiate(std::string_view template_name, SceneObject& parent, std::string* error = nullptr);

  // One frame: components' per-frame steps, then tasks; frees destroyed objects.
  void Frame(double now);
  void ApplicationPause(bool paused);
  void ApplicationFocus(bool focus);

  // Events, as the input or a script raises them. Each returns false when the
  // object cannot take the event (hidden in tree, of another kind, not interactable).
  bool Click(SceneObject& object);
  bool TypeInto(SceneObject& field, std::string text);  // replaces the text, raises value-changed
  bool SelectOption(SceneObject& dropdown, int index);
  bool SetToggle(SceneObject& toggle, bool on);
  void Focus(SceneObject* field);  // nullptr: no field focused
  void EndEdit();                  // ends editing of the focused field
  SceneObject* focused() const { return focused_; }
  bool pointer_down_this_frame = false;

  // Problems that components find while they wake (an object the start-up
  // binds is missing, ...); the start of the application reports them.
  std::vector<std::string> startup_problems;

  // Calls a handler by reference, for `sender`. False when it cannot be found.
  bool Invoke(const HandlerRef& ref, SceneObject* sender, HandlerArgs args);
  // Told of every handler call just before it runs, with the object whose
  // event called it; empty by default. Whoever watches the input (a window
  // test, a recorder of a session) sets it.
  std::function<void(const HandlerRef&, const SceneObject* sender)> on_invoke;

  // Called by SceneObject when its shown-in-tree state changes.
  void OnShownInTreeChanged(SceneObject& object, bool now_shown);
  // Called by SceneObject whenever what the frame walk would find may have
  // changed (an object shown or hidden, a child or component added).
  void TreeChanged() { ++tree_version_; }

  // How many components the last frame's walk holds: the enabled ones with
  // per-frame work of their own (tests, benchmarks).
  std::size_t ComponentsUpdatedEachFrame() const { return frame_components_.size(); }

 private:
  // The enabled components in tree order; with `only_updating`, only those
  // that have not shown themselves to be without per-frame work.
  void CollectEnabled(SceneObject& object, std::vector<Component*>& out, bool only_updating = false);
  void FlushDestroyed();

  Platform& platform_;
  const ComponentRegistry& registry_;
  std::unique_ptr<SceneObject> root_;
  TaskScheduler tasks_;
  FrameTime time_;
  nlohmann::json templates_ = nlohmann::json::object();
  std::vector<SceneObject*> pending_destroy_;
  SceneObject* focused_ = nullptr;
  int walk_depth_ = 0;
  // Frame's list of enabled components with per-frame work, kept from frame to frame while the
  // tree is unchanged (collected at tree_version_ == list_version_).
  std::vector<Component*> frame_components_;
  long tree_version_ = 0;
  long list_version_ = -1;
  bool first_frame_ = true;
};

}  // namespace zw
