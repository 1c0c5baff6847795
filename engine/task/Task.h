#pragma once
// engine::Task: a cooperative task written as a C++20 coroutine. A behaviour starts it with
// StartTask (its first step runs at once); the scheduler resumes it once per frame when its wait
// is over. Waits: NextFrame, EndOfFrame, WaitSeconds (game clock), WaitRealtime, WaitUntil, or
// co_await another Task (nested; its first step runs at once). Parameters are taken by value.
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

#include "engine/task/TaskFrames.h"

namespace engine {

class TaskScheduler;

struct NextFrame {};
struct EndOfFrame {};
struct WaitSeconds {
  float seconds;
};
struct WaitRealtime {
  float seconds;
};
struct WaitUntil {
  std::function<bool()> predicate;
};

enum class WaitKind : std::uint8_t { None, NextFrame, EndOfFrame, GameSeconds, RealSeconds, Until, Child };

class Task {
 public:
  struct promise_type;
  using Handle = std::coroutine_handle<promise_type>;

  struct FinalAwaiter {
    bool await_ready() const noexcept { return false; }
    std::coroutine_handle<> await_suspend(Handle h) noexcept;
    void await_resume() const noexcept {}
  };

  struct promise_type {
    WaitKind wait = WaitKind::None;
    double until = 0;
    std::int64_t untilMicros = 0;  // game seconds on whole-microsecond steps
    std::uint64_t waitFrame = 0;  // frame in which the wait was set
    std::uint64_t waitPass = 0;   // scheduler pass in which the wait was set
    std::function<bool()> predicate;
    Handle parent{};
    Handle child{};
    TaskScheduler* scheduler = nullptr;  // the one running the task (its waits read its clock)
    std::exception_ptr error;

    Task get_return_object() { return Task{Handle::from_promise(*this)}; }
    std::suspend_always initial_suspend() noexcept { return {}; }
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() noexcept { error = std::current_exception(); }

    void SetWait(WaitKind kind, double untilTime = 0);

    // Frames are kept and reused (TaskFrames): a task started again allocates nothing.
    static void* operator new(std::size_t size) { return TaskFrames::Allocate(size); }
    static void operator delete(void* frame, std::size_t size) noexcept { TaskFrames::Release(frame, size); }
  };

  struct NextFrameAwaiter {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Handle h) const noexcept { h.promise().SetWait(WaitKind::NextFrame); }
    void await_resume() const noexcept {}
  };
  struct EndOfFrameAwaiter {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Handle h) const noexcept { h.promise().SetWait(WaitKind::EndOfFrame); }
    void await_resume() const noexcept {}
  };
  struct TimeAwaiter {
    WaitKind kind;
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Handle h) const noexcept;
    void await_resume() const noexcept {}
  };
  struct UntilAwaiter {
    std::function<bool()> predicate;
    bool await_ready() const { return false; }
    void await_suspend(Handle h) {
      h.promise().predicate = std::move(predicate);
      h.promise().SetWait(WaitKind::Until);
    }
    void await_resume() const noexcept {}
  };
  struct ChildAwaiter {
    Handle child;
    bool await_ready() const noexcept { return !child || child.done(); }
    std::coroutine_handle<> await_suspend(Handle parent) noexcept {
      child.promise().parent = parent;
      child.promise().scheduler = parent.promise().scheduler;
      parent.promise().child = child;
      parent.promise().wait = WaitKind::Child;
      return child;  // the child's first step runs at once
    }
    void await_resume() const {
      if (child && child.promise().error) std::rethrow_exception(child.promise().error);
    }
  };

  Task() = default;
  explicit Task(Handle h) : h_(h) {}
  Task(Task&& o) noexcept : h_(std::exchange(o.h_, {})) {}
  Task& operator=(Task&& o) noexcept {
    if (this != &o) {
      Reset();
      h_ = std::exchange(o.h_, {});
    }
    return *this;
  }
  Task(const Task&) = delete;
  Task& operator=(const Task&) = delete;
  ~Task() { Reset(); }

  bool Valid() const { return static_cast<bool>(h_); }
  bool Done() const { return !h_ || h_.done(); }
  Handle Release() { return std::exchange(h_, {}); }

  ChildAwaiter operator co_await() const& noexcept { return ChildAwaiter{h_}; }
  ChildAwaiter operator co_await() const&& noexcept { return ChildAwaiter{h_}; }

 private:
  void Reset() {
    if (h_) h_.destroy();
    h_ = {};
  }
  Handle h_{};
};

// The waits are awaitable only inside a Task.
inline Task::NextFrameAwaiter operator co_await(NextFrame) noexcept { return {}; }
inline Task::EndOfFrameAwaiter operator co_await(EndOfFrame) noexcept { return {}; }
inline Task::TimeAwaiter operator co_await(WaitSeconds w) noexcept {
  return {WaitKind::GameSeconds, w.seconds};
}
inline Task::TimeAwaiter operator co_await(WaitRealtime w) noexcept {
  return {WaitKind::RealSeconds, w.seconds};
}
inline Task::UntilAwaiter operator co_await(WaitUntil w) { return {std::move(w.predicate)}; }

}  // namespace engine
