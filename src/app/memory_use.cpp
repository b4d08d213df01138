#include "app/memory_use.h"

#include <unistd.h>

#include <cstdio>

#if defined(__SANITIZE_ADDRESS__)
#define ZO_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZO_ADDRESS_SANITIZER 1
#endif
#endif

#if defined(ZO_ADDRESS_SANITIZER)
// The sanitizer's allocator replaces malloc (mallinfo2 reads nothing there); it keeps its own
// count. Declared here: GCC installs no header for it.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#elif defined(__GLIBC__)
#include <malloc.h>
#endif

namespace zo {

void ConfigureHeap() {
#if defined(__GLIBC__) && !defined(ZO_ADDRESS_SANITIZER)
    mallopt(M_ARENA_MAX, 1);
    // Setting the bound also keeps glibc from moving it.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
#endif
}

std::size_t HeapBytesInUse() {
#if defined(ZO_ADDRESS_SANITIZER)
    return __sanitizer_get_current_allocated_bytes();
#elif defined(__GLIBC__)
    // Small blocks in use plus the large ones glibc maps on their own.
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
#else
    return 0;
#endif
}

std::size_t ResidentBytes() {
    std::FILE* statm = std::fopen("/proc/self/statm", "r");
    if (!statm) return 0;
    unsigned long pages = 0, resident = 0;
    const bool read = std::fscanf(statm, "%lu %lu", &pages, &resident) == 2;
    std::fclose(statm);
    const long pageSize = sysconf(_SC_PAGESIZE);
    return read && pageSize > 0 ? static_cast<std::size_t>(resident) * static_cast<std::size_t>(pageSize) : 0;
}

}  // namespace zo
