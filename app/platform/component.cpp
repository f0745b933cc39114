/*
 * Passes a component's requests on to the scene that holds its object: the accessors read through
 * `object_`, and the task calls name the component itself as the owner. `object_` is still null
 * while the constructor runs, so none of these calls may be made there.
 */
#include "platform/component.h"

#include "platform/scene.h"

namespace zw {

Component::~Component() = default;

Scene& Component::scene() const { return object_->scene(); }
Platform& Component::platform() const { return object_->scene().platform(); }
const FrameTime& Component::time() const { return object_->scene().time(); }

void Component::StartTask(std::string name, Task<> task) {
  if (object_->destroyed() || !object_->ShownInTree()) return;  // a hidden object runs no tasks
  scene().tasks().Start(this, std::move(name), std::move(task));
}

void Component::StopTask(std::string_view name) { scene().tasks().Stop(this, name); }
void Component::StopAllTasks() { scene().tasks().StopAll(this); }
bool Component::IsTaskRunning(std::string_view name) const { return scene().tasks().IsRunning(this, name); }

}  // namespace zw
