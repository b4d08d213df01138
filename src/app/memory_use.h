#pragma once
/// How much memory the process holds, read cheaply enough to sample during a run.
#include <cstddef>

namespace zo {

/// Makes every thread allocate from one pool, before the program starts any thread. glibc gives
/// each thread that allocates a pool of its own and keeps what it freed there: the threads that
/// synthesise the clips at the start would hold tens of megabytes of freed buffers resident for
/// the whole run. The program's other threads allocate rarely, so sharing costs nothing. Does
/// nothing with another allocator.
void UseOneHeapArena();

/// Bytes handed out by the allocator and not yet freed. Freed memory does not count, so this
/// figure is exact where the resident set is not (the allocator keeps freed pages, and under
/// AddressSanitizer its quarantine keeps freed blocks). 0 where the allocator cannot say.
std::size_t HeapBytesInUse();

/// The process's resident set in bytes (from /proc/self/statm), 0 where it cannot be read.
std::size_t ResidentBytes();

}  // namespace zo
