#include "engine/task/TaskFrames.h"

#include <new>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define REEF_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define REEF_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define REEF_POISON(p, n) ((void)(p), (void)(n))
#define REEF_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace engine::TaskFrames {
namespace {

constexpr std::size_t kGrain = 64;   // sizes are rounded up to this
constexpr std::size_t kClasses = 16;  // frames up to 1 KiB are kept
constexpr int kKept = 16;             // frames kept per size

thread_local bool tGone = false;  // the thread's lists were released (it is ending)

struct Lists {
  void* frames[kClasses][kKept] = {};
  int counts[kClasses] = {};
  ~Lists() {
    for (std::size_t c = 0; c < kClasses; ++c)
      for (int i = 0; i < counts[c]; ++i) {
        REEF_UNPOISON(frames[c][i], (c + 1) * kGrain);
        ::operator delete(frames[c][i]);
      }
    tGone = true;
  }
};

// Tasks run on the thread of their engine; each thread keeps its own frames (none once it ends:
// frames released after that go straight back to the heap).
Lists* Kept() {
  if (tGone) return nullptr;
  thread_local Lists lists;
  return &lists;
}

std::size_t ClassOf(std::size_t size) { return (size + kGrain - 1) / kGrain; }  // 1..kClasses are kept

}  // namespace

void* Allocate(std::size_t size) {
  const std::size_t c = ClassOf(size);
  if (c == 0 || c > kClasses) return ::operator new(size);
  Lists* lists = Kept();
  if (!lists) return ::operator new(c * kGrain);
  if (int& n = lists->counts[c - 1]; n > 0) {
    void* frame = lists->frames[c - 1][--n];
    REEF_UNPOISON(frame, c * kGrain);
    return frame;
  }
  return ::operator new(c * kGrain);
}

void Release(void* frame, std::size_t size) noexcept {
  if (!frame) return;
  const std::size_t c = ClassOf(size);
  Lists* lists = c == 0 || c > kClasses ? nullptr : Kept();
  if (!lists || lists->counts[c - 1] == kKept) {
    ::operator delete(frame);
    return;
  }
  REEF_POISON(frame, c * kGrain);
  lists->frames[c - 1][lists->counts[c - 1]++] = frame;
}

}  // namespace engine::TaskFrames
