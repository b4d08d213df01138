#pragma once
/// Heap allocation counter for the benchmarks: alloc_counter.cpp replaces the global operator new
/// of the benchmark binary and counts every call. Read it before and after the measured work.
#include <cstdint>

/// Number of global operator new calls (all forms) since the program started. Thread-safe.
std::uint64_t AllocationCount();
