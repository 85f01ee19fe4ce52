#include "LargeBlocks.h"

#include <cstdlib>
#include <mutex>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace telvar {

namespace {

std::mutex m;
std::size_t keptBytes = 0, keptTop = 0;

// Freeing this much at once makes the C library look at the top of the block's heap (64 KB or
// more), and it is taken from the heap, not mapped on its own (under 128 KB).
constexpr std::size_t kProbeBytes = std::size_t(96) << 10;
// The C library's pad at a heap's top, which nothing here raises.
constexpr int kDefaultTopPad = 128 << 10;

} // namespace

void keepLargeBlocks(std::size_t bytes, std::size_t freeAtTop) {
    const std::lock_guard<std::mutex> lock(m);
#if defined(__GLIBC__)
    if (bytes > keptBytes && mallopt(M_MMAP_THRESHOLD, static_cast<int>(bytes)) == 1) keptBytes = bytes;
    if (freeAtTop > keptTop && mallopt(M_TRIM_THRESHOLD, static_cast<int>(freeAtTop)) == 1) keptTop = freeAtTop;
#else
    (void)bytes;
    (void)freeAtTop;
#endif
}

void releaseFreeBlocks(const std::vector<void*>& probes) {
#if defined(__GLIBC__)
    if (!probes.empty()) {
        const std::lock_guard<std::mutex> lock(m);
        // With nothing to keep at a heap's top, not even the library's pad, freeing each probe
        // trims its thread's heap to the blocks in use. Without kept sizes the library's own
        // moving threshold trims them and is left alone (any setting would fix it).
        if (keptTop > 0) {
            mallopt(M_TRIM_THRESHOLD, 0);
            mallopt(M_TOP_PAD, 0);
        }
        for (void* p : probes) std::free(p);
        if (keptTop > 0) {
            mallopt(M_TOP_PAD, kDefaultTopPad);
            mallopt(M_TRIM_THRESHOLD, static_cast<int>(keptTop));
        }
    }
    malloc_trim(0);
#else
    for (void* p : probes) std::free(p);
#endif
}

void* heapProbe() {
#if defined(__GLIBC__)
    return std::malloc(kProbeBytes);
#else
    return nullptr;
#endif
}

}  // namespace telvar
