/*
 * Keeps coroutine tasks in a list and resumes them when their waits are over. Start runs a task's
 * first step at once; after that each pass walks the list, finds the innermost nested coroutine,
 * tests its wait with Ready and resumes it. Entries are addressed by index while tasks run, so
 * finished ones are only emptied and are erased when no pass or start is active. Waits need the
 * promise's scheduler pointer, which must be set before the first step.
 */
#include "engine/task/TaskScheduler.h"

#include <cmath>

#include <algorithm>


namespace engine {

std::coroutine_handle<> Task::FinalAwaiter::await_suspend(Handle h) noexcept {
  Handle parent = h.promise().parent;
  if (parent) {
    // Unlinks the child so that Leaf stops at the parent, whose await then rethrows any error the
    // child stored.
    parent.promise().child = {};
    parent.promise().wait = WaitKind::None;
    return parent;  // a child that ends goes straight back into its parent
  }
  return std::noop_coroutine();
}

void Task::promise_type::SetWait(WaitKind kind, double untilTime) {
  wait = kind;
  until = untilTime;
  waitFrame = scheduler->GetClock().FrameCount();
  waitPass = scheduler->CurrentPass();
}

void Task::TimeAwaiter::await_suspend(Handle h) const noexcept {
  const Clock& clock = h.promise().scheduler->GetClock();
  double now = kind == WaitKind::GameSeconds ? clock.GameTime() : clock.RealTime();
  h.promise().SetWait(kind, now + seconds);
  // With game time at 2,000,000 and a wait of 0.5 s this gives 2,500,000. Ready reads it only for
  // game seconds on whole-microsecond steps.
  h.promise().untilMicros = clock.GameTimeMicros() + std::llround(static_cast<double>(seconds) * 1e6);
}

namespace {
// Only the innermost coroutine holds a real wait; those above it are parked on their child.
Task::Handle Leaf(Task::Handle h) {
  while (h.promise().child) h = h.promise().child;
  return h;
}
}  // namespace

TaskScheduler::~TaskScheduler() { StopEverything(); }

TaskHandle TaskScheduler::Start(Task task, Behaviour* owner, std::string name) {
  Task::Handle h = task.Release();
  if (!h) return {};
  h.promise().scheduler = this;
  entries_.push_back({h, owner, ++nextId_, std::move(name), false});
  size_t index = entries_.size() - 1;
  std::uint64_t id = entries_[index].id;
  ++depth_;
  Resume(index, h);
  --depth_;
  CompactIfIdle();
  // Looked up by id, since compaction may have moved or erased the entry.
  return IsRunning(TaskHandle{id}) ? TaskHandle{id} : TaskHandle{};
}

void TaskScheduler::Resume(size_t index, Task::Handle leaf) {
  long previous = running_;
  running_ = static_cast<long>(index);
  leaf.resume();
  running_ = previous;
  // Fetched only after the resume: the task may have started others, and the growing vector would
  // leave an earlier reference dangling.
  Entry& e = entries_[index];
  if (e.stopRequested || e.root.done()) Finish(index);
}

void TaskScheduler::Finish(size_t index) {
  Entry& e = entries_[index];
  if (!e.root) return;
  if (e.root.done() && e.root.promise().error && report_) report_(e.name, e.root.promise().error);
  // Emptied before the destroy, so destructors in the frame that stop tasks find this entry
  // already finished.
  Task::Handle root = std::exchange(e.root, {});
  e.owner = nullptr;
  dirty_ = true;
  root.destroy();  // destroys nested tasks parked in it as well
}

template <typename Match>
void TaskScheduler::StopWhere(Match&& match) {
  for (size_t i = 0; i < entries_.size(); ++i) {
    Entry& e = entries_[i];
    if (!e.root || !match(e)) continue;
    // A coroutine must not be destroyed while it executes, so Resume or Pass finishes it
    // afterwards.
    if (static_cast<long>(i) == running_)
      e.stopRequested = true;  // destroyed when it next suspends
    else
      Finish(i);
  }
  CompactIfIdle();
}

void TaskScheduler::Stop(TaskHandle handle) {
  if (handle) StopWhere([&](const Entry& e) { return e.id == handle.id; });
}

void TaskScheduler::StopAll(const Behaviour* owner) {
  StopWhere([owner](const Entry& e) { return e.owner == owner; });
}

void TaskScheduler::StopEverything() {
  StopWhere([](const Entry&) { return true; });
}

bool TaskScheduler::IsRunning(TaskHandle handle) const {
  return std::any_of(entries_.begin(), entries_.end(), [&](const Entry& e) {
    return e.id == handle.id && e.root && !e.stopRequested;
  });
}

size_t TaskScheduler::Count() const {
  return static_cast<size_t>(std::count_if(entries_.begin(), entries_.end(),
                                           [](const Entry& e) { return e.root && !e.stopRequested; }));
}

bool TaskScheduler::Ready(Task::promise_type& p, bool endOfFrame) {
  // A wait set during end-of-frame pass 8 records 8 and is not met again in that pass.
  if (endOfFrame) return p.wait == WaitKind::EndOfFrame && p.waitPass < pass_;
  // Even a wait of zero seconds set in frame 10 is met in frame 11 at the earliest.
  const bool laterFrame = p.waitFrame < clock_.FrameCount();
  switch (p.wait) {
    case WaitKind::NextFrame: return laterFrame;
    case WaitKind::GameSeconds:
      // Whole-microsecond steps compare exactly, however long the game has been running.
      if (clock_.WholeMicrosecondSteps()) return laterFrame && clock_.GameTimeMicros() >= p.untilMicros;
      return laterFrame && clock_.GameTime() >= p.until;
    case WaitKind::RealSeconds: return laterFrame && clock_.RealTime() >= p.until;
    case WaitKind::Until: return laterFrame && (!p.predicate || p.predicate());
    default: return false;
  }
}

void TaskScheduler::Pass(bool endOfFrame) {
  ++pass_;
  ++depth_;
  // Tasks started during the pass are appended beyond this count and are not visited until the
  // next one.
  const size_t count = entries_.size();
  for (size_t i = 0; i < count; ++i) {
    if (!entries_[i].root || entries_[i].stopRequested) continue;
    Task::Handle leaf = Leaf(entries_[i].root);
    Task::promise_type& p = leaf.promise();
    long previous = running_;
    running_ = static_cast<long>(i);  // a condition may stop tasks, this one included
    bool ready = Ready(p, endOfFrame);
    running_ = previous;
    if (entries_[i].stopRequested) {
      Finish(i);
      continue;
    }
    if (!ready) continue;
    p.wait = WaitKind::None;
    // Cleared before the resume, which may set a new condition or destroy the promise.
    p.predicate = nullptr;
    Resume(i, leaf);
  }
  --depth_;
  CompactIfIdle();
}

void TaskScheduler::ResumeFramePass() { Pass(false); }
void TaskScheduler::ResumeEndOfFramePass() { Pass(true); }

void TaskScheduler::CompactIfIdle() {
  if (depth_ == 0 && dirty_) Compact();
}

void TaskScheduler::Compact() {
  std::erase_if(entries_, [](const Entry& e) { return !e.root; });
  dirty_ = false;
}

}  // namespace engine
