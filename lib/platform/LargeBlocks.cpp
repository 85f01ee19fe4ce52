#include "LargeBlocks.h"

#include <mutex>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace telvar {

void keepLargeBlocks(std::size_t bytes, std::size_t freeAtTop) {
    static std::mutex m;
    static std::size_t keptBytes = 0, keptTop = 0;
    const std::lock_guard<std::mutex> lock(m);
#if defined(__GLIBC__)
    if (bytes > keptBytes && mallopt(M_MMAP_THRESHOLD, static_cast<int>(bytes)) == 1) keptBytes = bytes;
    if (freeAtTop > keptTop && mallopt(M_TRIM_THRESHOLD, static_cast<int>(freeAtTop)) == 1) keptTop = freeAtTop;
#else
    (void)bytes;
    (void)freeAtTop;
#endif
}

void releaseFreeBlocks() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

}  // namespace telvar
