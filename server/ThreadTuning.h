#pragma once
// Scheduling hints for the server's own threads: a name for each kind (seen in top, perf and
// /proc), and a short time slice for the store's writer, which wakes for every commit and must
// not wait behind busy I/O threads for the processor. Used by SqliteStore and HttpServer.
#include <chrono>

namespace rankd {

// Names the calling thread (at most 15 characters are kept).
void NameThisThread(const char* name);

// Asks the kernel to run the calling thread in slices of about `slice` (Linux 6.12 or later:
// a thread that asks for short slices is picked first when it wakes, instead of waiting for a
// running thread's slice to end). Keeps the thread's policy and nice value; true when the
// kernel took the request (older kernels take it and ignore it).
bool AskForShortSlices(std::chrono::microseconds slice);

// Names the calling thread "rankd-writer" and asks for short slices: a submission's answer waits
// for this thread to run after each commit, so it should not queue behind I/O threads that keep
// every core busy under load.
void TuneWriterThread();

// The time slice of thread `tid` of this process (0: the calling thread) as the kernel reports
// it; zero when it cannot say (before Linux 6.12).
std::chrono::microseconds TimeSlice(int tid = 0);

}  // namespace rankd
