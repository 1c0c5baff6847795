#pragma once
// TaskScheduler: keeps the running tasks of a scene, each owned by the behaviour that started it,
// and resumes them at their steps of the frame (the next-frame pass and the end-of-frame pass).
// A stopped task never resumes; its coroutine frame and nested tasks are destroyed.
#include <cstdint>
#include <exception>
#include <string>
#include <vector>

#include "engine/task/Clock.h"
#include "engine/task/Task.h"

namespace engine {

class Behaviour;

struct TaskHandle {
  std::uint64_t id = 0;
  explicit operator bool() const { return id != 0; }
  bool operator==(const TaskHandle&) const = default;
};

class TaskScheduler {
 public:
  // Told the name of a task that ended by an exception, and the exception (the scene logs it).
  using ErrorReport = void (*)(const std::string& task, std::exception_ptr error);
  // Waits are measured on `clock` (the engine's).
  TaskScheduler(const Clock& clock, ErrorReport report) : clock_(clock), report_(report) {}
  TaskScheduler(const TaskScheduler&) = delete;
  TaskScheduler& operator=(const TaskScheduler&) = delete;
  ~TaskScheduler();

  // Runs the first step at once; returns an empty handle when the task ended in that step.
  TaskHandle Start(Task task, Behaviour* owner, std::string name);
  void Stop(TaskHandle handle);
  void StopAll(const Behaviour* owner);
  void StopEverything();
  bool IsRunning(TaskHandle handle) const;
  size_t Count() const;

  // Frame steps.
  void ResumeFramePass();       // next frame, game and real seconds, conditions
  void ResumeEndOfFramePass();  // end of frame

  const Clock& GetClock() const { return clock_; }
  // The pass counter the waits record (so that a wait set in a pass is not met in the same pass).
  std::uint64_t CurrentPass() const { return pass_; }

 private:
  struct Entry {
    Task::Handle root{};
    Behaviour* owner = nullptr;
    std::uint64_t id = 0;
    std::string name;
    bool stopRequested = false;
  };
  bool Ready(Task::promise_type& p, bool endOfFrame);
  void Resume(size_t index, Task::Handle leaf);
  void Finish(size_t index);
  // Stops every task whose entry matches (one still running is stopped when it next suspends).
  template <typename Match>
  void StopWhere(Match&& match);
  void Compact();
  void CompactIfIdle();
  void Pass(bool endOfFrame);

  std::vector<Entry> entries_;
  std::uint64_t nextId_ = 0;
  long running_ = -1;  // index of the entry being resumed
  int depth_ = 0;      // nesting of passes and starts
  bool dirty_ = false;
  const Clock& clock_;
  ErrorReport report_;
  std::uint64_t pass_ = 1;
};

}  // namespace engine
