#pragma once
// Helpers of rankd-benchtool for bench/rankd_http.sh: the disk's fdatasync latency, a holder of
// slow and idle connections and a reconnect loop (the load that must not hold up real clients),
// and a probe that plays one legitimate client from an address of its own meanwhile.
#include <string>

namespace rankd::bench {

// Writes 4 KiB and calls fdatasync `count` times in a file in dir; prints
// "FSYNC p50_us=.. p99_us=.. p999_us=.. max_us=..". Returns the exit code.
int ProbeFsync(const std::string& dir, int count);

struct HoldPlan {
  int port = 0;
  int idle = 2000;
  int slow = 300;
  double seconds = 10;
  int perAddress = 200;  // connections from each loopback source address
  std::string source;    // all from this one address instead (a NAT), when set
};

// Holds `idle` connections that send nothing and `slow` ones that send one header byte a second
// to 127.0.0.1:port for `seconds`, opening a new one whenever the server closes one; the sources
// are spread over loopback addresses, perAddress connections each. Prints what it held.
int HoldConnections(const HoldPlan& plan);

// Connects from `source` and closes again, as fast as it can, for `seconds`. Prints the count.
int Churn(int port, const std::string& source, double seconds);

// One client from `source`: the bodies of bodyFile (one a line) posted one after the other on a
// kept-alive connection (a new one when the server closes it) for `seconds`, each given 10 s.
// Prints "PROBE requests=.. failed=.. p50_us=.. p99_us=.." (failed: no 200 within the 10 s).
int Probe(int port, const std::string& source, const std::string& bodyFile, double seconds);

}  // namespace rankd::bench
