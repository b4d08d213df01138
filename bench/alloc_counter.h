#pragma once
/// Heap allocation counter for the benchmarks: alloc_counter.cpp replaces the C allocation
/// functions of the benchmark binary (malloc and its kin, which operator new calls too) and counts
/// every call. Read it before and after the measured work.
#include <cstdint>

/// Number of heap allocations (malloc, calloc, realloc, the aligned forms, and so every operator
/// new) since the program started. Thread-safe.
std::uint64_t AllocationCount();
