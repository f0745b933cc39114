// Runs the root tasks of every component: resumes each one whose wait is
// over, once per frame, in the order they were started.
#pragma once

#include <coroutine>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/task.h"

namespace zw {

class Component;

struct TaskSlot {
  enum class Wait { Frame, Until };
  class TaskScheduler* scheduler = nullptr;
  Component* owner = nullptr;
  std::string name;
  std::coroutine_handle<> root;         // owns the frame
  std::coroutine_handle<> resume_point; // the innermost frame that waits
  Wait wait = Wait::Frame;
  double wake_at = 0;
  long started_frame = 0;
  bool running = false;
  bool stopped = false;
};

class TaskScheduler {
 public:
  TaskScheduler() = default;
  ~TaskScheduler();
  TaskScheduler(const TaskScheduler&) = delete;
  TaskScheduler& operator=(const TaskScheduler&) = delete;

  // Takes the task and runs it at once up to its first wait.
  void Start(Component* owner, std::string name, Task<> task);
  // Stops every task of `owner` named `name` (all of them when name is empty).
  // A task stopping itself ends at its next wait and is never resumed.
  void Stop(const Component* owner, std::string_view name);
  void StopAll(const Component* owner);
  bool IsRunning(const Component* owner, std::string_view name) const;
  std::size_t Count() const;

  // Resumes the tasks whose wait is over. `now` is this frame's clock time.
  void RunFrame(long frame, double now);
  double now() const { return now_; }

 private:
  void Resume(TaskSlot& slot);
  void DestroyFrame(TaskSlot& slot);
  void Sweep();

  std::vector<std::unique_ptr<TaskSlot>> slots_;
  long frame_ = 0;
  double now_ = 0;
  int running_depth_ = 0;
};

}  // namespace zw
