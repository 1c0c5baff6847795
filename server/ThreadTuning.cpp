#include "server/ThreadTuning.h"

#include <pthread.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>

#include "engine/core/Log.h"

namespace rankd {
namespace {

// The kernel's sched_attr (linux/sched/types.h, which clashes with <sched.h>): glibc has no
// wrapper for sched_getattr/sched_setattr before 2.41.
struct SchedAttr {
  std::uint32_t size;
  std::uint32_t policy;
  std::uint64_t flags;
  std::int32_t nice;
  std::uint32_t priority;
  std::uint64_t runtime;  // for the fair policies: the requested slice, nanoseconds (6.12 and later)
  std::uint64_t deadline;
  std::uint64_t period;
  std::uint32_t utilMin;
  std::uint32_t utilMax;
};

bool CurrentAttributes(SchedAttr& attr, int tid = 0) {
  std::memset(&attr, 0, sizeof attr);
  return syscall(SYS_sched_getattr, tid, &attr, sizeof attr, 0) == 0;
}

}  // namespace

void NameThisThread(const char* name) {
  char shortName[16] = {};
  std::strncpy(shortName, name, sizeof shortName - 1);
  pthread_setname_np(pthread_self(), shortName);
}

bool AskForShortSlices(std::chrono::microseconds slice) {
  SchedAttr attr;
  if (!CurrentAttributes(attr)) return false;
  // Real-time or deadline threads (an operator's chrt) are left as they are.
  if (attr.policy != SCHED_OTHER && attr.policy != SCHED_BATCH) return false;
  attr.size = sizeof attr;
  attr.flags = 0;
  attr.runtime = static_cast<std::uint64_t>(std::chrono::nanoseconds(slice).count());
  return syscall(SYS_sched_setattr, 0, &attr, 0) == 0;
}

void TuneWriterThread() {
  NameThisThread("rankd-writer");
  // The shortest slice the kernel grants: a commit round (statements, index, answers) takes
  // a few hundred microseconds of processor time, most of it in pieces shorter than this.
  if (!AskForShortSlices(std::chrono::microseconds(100))) {
    engine::Log::Info("rankd: the writer runs with the default time slice");
  }
}

std::chrono::microseconds TimeSlice(int tid) {
  SchedAttr attr;
  if (!CurrentAttributes(attr, tid)) return std::chrono::microseconds(0);
  return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::nanoseconds(attr.runtime));
}

}  // namespace rankd
