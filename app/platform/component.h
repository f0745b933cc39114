// A behaviour attached to a scene object, created by class name from the
// screen description, with the usual hooks. A component publishes the
// handlers that buttons and fields may name, and the fields that the screen
// description may set.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "platform/handler_table.h"
#include "platform/field_table.h"
#include "platform/task.h"

namespace zw {

class Scene;
class SceneObject;
struct Platform;
struct FrameTime;

class Component {
 public:
  virtual ~Component();

  virtual std::string_view ClassName() const = 0;

  // Hooks. Created runs once when the scene is built (or the row instantiated),
  // before any Enabled; Enabled and Disabled follow the object's shown-in-tree
  // state; Update runs once per frame while enabled. This base Update does
  // nothing and marks the component as one without per-frame work, which the
  // frame then leaves out of its walk; an override never calls it.
  virtual void Created() {}
  virtual void Enabled() {}
  virtual void Disabled() {}
  virtual void Update() { updates_ = false; }
  virtual void ApplicationPause(bool paused) {}
  virtual void ApplicationFocus(bool focus) {}
  virtual void Destroyed() {}

  // The handlers buttons and fields may name; none by default.
  virtual const HandlerTable* Handlers() const { return nullptr; }
  // The fields the screen description may set; none by default.
  virtual const FieldTable* Fields() const { return nullptr; }

  SceneObject& object() const { return *object_; }
  Scene& scene() const;
  Platform& platform() const;
  const FrameTime& time() const;
  bool enabled() const { return enabled_; }

  // Tasks owned by this component. Starting runs the task at once up to its
  // first wait. Several tasks may share a name; stopping by name stops them all.
  void StartTask(std::string name, Task<> task);
  void StopTask(std::string_view name);
  void StopAllTasks();
  bool IsTaskRunning(std::string_view name) const;

 private:
  friend class SceneObject;
  friend class Scene;
  SceneObject* object_ = nullptr;
  bool enabled_ = false;
  bool created_ = false;
  bool updates_ = true;  // until the base Update runs: the class has per-frame work
};

}  // namespace zw
