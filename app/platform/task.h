// Tasks: C++20 coroutines resumed by the frame loop. A task waits one frame
// (`co_await NextFrame()`) or a number of seconds (`co_await Seconds(2)`) on
// the frame clock, and may await another task for its result
// (`auto r = co_await Fetch(...)`), which then runs inside the same task.
//
// Hygiene: pass task parameters by value; never write a capturing lambda as
// a coroutine. A stopped task's frame is destroyed at its current wait and is
// never resumed again.
#pragma once

#include <coroutine>
#include <exception>
#include <optional>
#include <type_traits>
#include <utility>

namespace zw {

struct TaskSlot;

namespace detail {

struct PromiseBase {
  TaskSlot* slot = nullptr;                // the root task this frame runs in
  std::coroutine_handle<> continuation;    // the frame awaiting this one, if any

  std::suspend_always initial_suspend() noexcept { return {}; }
  struct FinalAwaiter {
    bool await_ready() noexcept { return false; }
    template <typename P>
    std::coroutine_handle<> await_suspend(std::coroutine_handle<P> h) noexcept {
      auto next = h.promise().continuation;
      return next ? next : std::noop_coroutine();
    }
    void await_resume() noexcept {}
  };
  FinalAwaiter final_suspend() noexcept { return {}; }
  void unhandled_exception() noexcept { std::terminate(); }
};

template <typename T>
struct Promise;

}  // namespace detail

template <typename T = void>
class [[nodiscard]] Task {
 public:
  using promise_type = detail::Promise<T>;
  using Handle = std::coroutine_handle<promise_type>;

  Task() = default;
  explicit Task(Handle h) : handle_(h) {}
  Task(Task&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  Task& operator=(Task&& other) noexcept {
    if (this != &other) {
      Reset();
      handle_ = std::exchange(other.handle_, {});
    }
    return *this;
  }
  Task(const Task&) = delete;
  Task& operator=(const Task&) = delete;
  ~Task() { Reset(); }

  bool valid() const { return bool(handle_); }
  bool done() const { return !handle_ || handle_.done(); }
  Handle release() { return std::exchange(handle_, {}); }

  // Awaiting a task runs it inside the awaiting task and yields its result.
  struct Awaiter {
    Handle child;
    bool await_ready() noexcept { return !child || child.done(); }
    template <typename P>
    std::coroutine_handle<> await_suspend(std::coroutine_handle<P> parent) noexcept {
      child.promise().slot = parent.promise().slot;
      child.promise().continuation = parent;
      return child;
    }
    T await_resume() {
      if constexpr (!std::is_void_v<T>) return std::move(*child.promise().value);
    }
  };
  Awaiter operator co_await() && noexcept { return Awaiter{handle_}; }

 private:
  void Reset() {
    if (handle_) handle_.destroy();
    handle_ = {};
  }
  Handle handle_;
};

namespace detail {

template <typename T>
struct Promise : PromiseBase {
  std::optional<T> value;
  Task<T> get_return_object() { return Task<T>(std::coroutine_handle<Promise>::from_promise(*this)); }
  template <typename U>
  void return_value(U&& v) { value.emplace(std::forward<U>(v)); }
};

template <>
struct Promise<void> : PromiseBase {
  Task<void> get_return_object() {
    return Task<void>(std::coroutine_handle<Promise>::from_promise(*this));
  }
  void return_void() {}
};

}  // namespace detail

// What a root task is waiting for, kept by the scheduler.
struct TaskSlot;
void SuspendUntilNextFrame(TaskSlot* slot, std::coroutine_handle<> where);
void SuspendUntilSeconds(TaskSlot* slot, std::coroutine_handle<> where, double seconds);

struct NextFrame {
  bool await_ready() const noexcept { return false; }
  template <typename P>
  void await_suspend(std::coroutine_handle<P> h) const noexcept {
    SuspendUntilNextFrame(h.promise().slot, h);
  }
  void await_resume() const noexcept {}
};

// Waits until at least `seconds` have passed on the frame clock; at least one frame.
struct Seconds {
  double seconds;
  explicit Seconds(double s) : seconds(s) {}
  bool await_ready() const noexcept { return false; }
  template <typename P>
  void await_suspend(std::coroutine_handle<P> h) const noexcept {
    SuspendUntilSeconds(h.promise().slot, h, seconds);
  }
  void await_resume() const noexcept {}
};

}  // namespace zw
