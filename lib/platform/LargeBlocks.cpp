#include "LargeBlocks.h"

#include <mutex>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace telvar {

void keepLargeBlocks() {
    static std::once_flag done;
    std::call_once(done, [] {
#if defined(__GLIBC__)
        // Blocks below 1 MB come from the heaps, and up to 4 MB free at a heap's top stay there.
        mallopt(M_MMAP_THRESHOLD, 1 << 20);
        mallopt(M_TRIM_THRESHOLD, 4 << 20);
#endif
    });
}

}  // namespace telvar
