#pragma once
/// How much memory the process holds, read cheaply enough to sample during a run.
#include <cstddef>

namespace zo {

/// Sets the allocator up for a long run in little memory, before the program starts any thread:
/// - every thread allocates from one pool. glibc gives each thread that allocates a pool of its
///   own and keeps what it freed there: the threads that synthesise the clips would hold
///   megabytes of freed buffers resident for the whole run. The program's other threads allocate
///   rarely, so sharing costs nothing.
/// - blocks of 256 KiB and more (textures, the sprite bake surface, music buffers) are always
///   mapped on their own, so that freeing one gives its memory back at once. glibc otherwise
///   raises that bound up to 32 MiB as large blocks are freed, and later large blocks come from
///   the common heap, where a freed one leaves a hole the resident set keeps.
/// Does nothing with another allocator.
void ConfigureHeap();

/// Bytes handed out by the allocator and not yet freed. Freed memory does not count, so this
/// figure is exact where the resident set is not (the allocator keeps freed pages, and under
/// AddressSanitizer its quarantine keeps freed blocks). 0 where the allocator cannot say.
std::size_t HeapBytesInUse();

/// The process's resident set in bytes (from /proc/self/statm), 0 where it cannot be read.
std::size_t ResidentBytes();

}  // namespace zo
