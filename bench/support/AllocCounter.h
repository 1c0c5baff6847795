#pragma once
// Counts heap allocations of the whole benchmark process (operator new is replaced in
// AllocCounter.cpp). Benchmarks read the counter around their steady-state loop.
#include <cstdint>

namespace bench {
std::uint64_t AllocationCount();
}
