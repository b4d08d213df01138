// Replaces the C allocation functions of a benchmark binary to count heap allocations: every call
// of malloc, calloc, realloc (that asks for memory), aligned_alloc, posix_memalign, memalign,
// valloc and pvalloc, from this program and from every library it loads (SDL, SDL_ttf, FreeType,
// libstdc++'s operator new, which takes its memory from malloc). glibc's own entry points
// (__libc_malloc and the rest) do the work, so the allocator itself is unchanged.
#include "alloc_counter.h"

#include <atomic>
#include <cerrno>
#include <cstddef>

// glibc's own entry points keep the C library's names.
// NOLINTBEGIN(readability-identifier-naming)
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* p, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
void __libc_free(void* p);
}
// NOLINTEND(readability-identifier-naming)

namespace {
std::atomic<std::uint64_t> g_allocations{0};
void Count() { g_allocations.fetch_add(1, std::memory_order_relaxed); }
bool PowerOfTwo(std::size_t n) { return n != 0 && (n & (n - 1)) == 0; }
}  // namespace

std::uint64_t AllocationCount() { return g_allocations.load(std::memory_order_relaxed); }

extern "C" {
void* malloc(std::size_t size) {
    Count();
    return __libc_malloc(size);
}
void* calloc(std::size_t count, std::size_t size) {
    Count();
    return __libc_calloc(count, size);
}
void* realloc(void* p, std::size_t size) {
    if (size != 0) Count();  // realloc(p, 0) frees
    return __libc_realloc(p, size);
}
void free(void* p) { __libc_free(p); }
void* memalign(std::size_t alignment, std::size_t size) {  // NOLINT(readability-identifier-naming): the C name
    Count();
    return __libc_memalign(alignment, size);
}
void* aligned_alloc(std::size_t alignment, std::size_t size) {
    Count();
    return __libc_memalign(alignment, size);
}
int posix_memalign(void** out, std::size_t alignment, std::size_t size) {
    if (!PowerOfTwo(alignment) || alignment % sizeof(void*) != 0) return EINVAL;
    Count();
    void* p = __libc_memalign(alignment, size);
    if (!p) return ENOMEM;
    *out = p;
    return 0;
}
void* valloc(std::size_t size) {
    Count();
    return __libc_memalign(4096, size);
}
void* pvalloc(std::size_t size) {  // NOLINT(readability-identifier-naming): the C name
    Count();
    return __libc_memalign(4096, (size + 4095) / 4096 * 4096);
}
}
