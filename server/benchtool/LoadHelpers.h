#pragma once
// Helpers of rankd-benchtool for bench/rankd_http.sh: the disk's fdatasync latency, and a holder
// of slow and idle connections (the load that must not hold up real clients).
#include <string>

namespace rankd::bench {

// Writes 4 KiB and calls fdatasync `count` times in a file in dir; prints
// "FSYNC p50_us=.. p99_us=.. p999_us=.. max_us=..". Returns the exit code.
int ProbeFsync(const std::string& dir, int count);

// Holds `idle` connections that send nothing and `slow` ones that send one header byte a second
// to 127.0.0.1:port for `seconds`, opening a new one whenever the server closes one; the sources
// are spread over loopback addresses, 200 connections each. Prints what it held.
int HoldConnections(int port, int idle, int slow, double seconds);

}  // namespace rankd::bench
