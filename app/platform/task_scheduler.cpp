/*
 * Each task lives in a slot that records where and when to continue, and RunFrame resumes those
 * that are due. Stopping marks the slot and destroys its coroutine frame, unless that task is
 * executing; Sweep later drops the slot itself. Resume and Stop sweep only when running_depth_ is
 * back at zero, so an outer loop's indices stay valid.
 */
#include "platform/task_scheduler.h"

#include <algorithm>

namespace zw {

void SuspendUntilNextFrame(TaskSlot* slot, std::coroutine_handle<> where) {
  slot->wait = TaskSlot::Wait::Frame;
  slot->resume_point = where;
}

void SuspendUntilSeconds(TaskSlot* slot, std::coroutine_handle<> where, double seconds) {
  slot->wait = TaskSlot::Wait::Until;
  // Counts from the frame's clock time: with now() at 10.0 and 0.5 seconds, the first frame at
  // 10.5 or later resumes the task.
  slot->wake_at = slot->scheduler->now() + seconds;
  slot->resume_point = where;
}

TaskScheduler::~TaskScheduler() {
  // Index loop and no sweep: destroying a frame may stop or start other tasks.
  ++running_depth_;
  for (std::size_t i = 0; i < slots_.size(); ++i) DestroyFrame(*slots_[i]);
}

void TaskScheduler::Start(Component* owner, std::string name, Task<> task) {
  if (!task.valid()) return;
  auto handle = task.release();
  auto slot = std::make_unique<TaskSlot>();
  slot->scheduler = this;
  slot->owner = owner;
  slot->name = std::move(name);
  slot->root = handle;
  slot->resume_point = handle;
  slot->started_frame = frame_;
  handle.promise().slot = slot.get();
  // The slot is on the heap, so this reference survives the move and growth of the vector while
  // the task runs.
  TaskSlot& ref = *slot;
  slots_.push_back(std::move(slot));
  Resume(ref);
}

void TaskScheduler::Resume(TaskSlot& slot) {
  slot.running = true;
  ++running_depth_;
  slot.resume_point.resume();
  --running_depth_;
  slot.running = false;
  // A task that stopped itself still has its frame here, since DestroyFrame returns early while
  // running is set; hence the flag is cleared first.
  if (slot.stopped || slot.root.done()) DestroyFrame(slot);
  if (running_depth_ == 0) Sweep();
}

void TaskScheduler::DestroyFrame(TaskSlot& slot) {
  slot.stopped = true;
  if (slot.running || !slot.root) return;  // destroyed when it next waits
  // Emptied before destroy(), as destructors in the frame may call back into the scheduler and
  // must not find a root to destroy twice.
  auto root = std::exchange(slot.root, {});
  slot.resume_point = {};
  root.destroy();
}

void TaskScheduler::Stop(const Component* owner, std::string_view name) {
  // Index loop, and no sweep until the end: destroying a frame may stop or
  // start other tasks.
  ++running_depth_;
  for (std::size_t i = 0; i < slots_.size(); ++i) {
    TaskSlot& slot = *slots_[i];
    if (slot.owner == owner && !slot.stopped && (name.empty() || slot.name == name)) DestroyFrame(slot);
  }
  --running_depth_;
  if (running_depth_ == 0) Sweep();
}

void TaskScheduler::StopAll(const Component* owner) { Stop(owner, {}); }

bool TaskScheduler::IsRunning(const Component* owner, std::string_view name) const {
  return std::any_of(slots_.begin(), slots_.end(), [&](const auto& slot) {
    return slot->owner == owner && !slot->stopped && slot->name == name;
  });
}

std::size_t TaskScheduler::Count() const {
  return std::count_if(slots_.begin(), slots_.end(), [](const auto& s) { return !s->stopped; });
}

void TaskScheduler::RunFrame(long frame, double now) {
  frame_ = frame;
  now_ = now;
  ++running_depth_;
  // Tasks started during this walk join the vector's end and wait for the next frame.
  const std::size_t count = slots_.size();
  for (std::size_t i = 0; i < count; ++i) {
    TaskSlot& slot = *slots_[i];
    if (slot.stopped || slot.started_frame == frame) continue;
    if (slot.wait == TaskSlot::Wait::Until && now < slot.wake_at) continue;
    Resume(slot);
  }
  --running_depth_;
  Sweep();
}

void TaskScheduler::Sweep() {
  std::erase_if(slots_, [](const auto& slot) { return slot->stopped && !slot->running && !slot->root; });
}

}  // namespace zw
