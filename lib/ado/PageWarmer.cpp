#include "PageWarmer.h"

#include <sys/mman.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <system_error>

namespace telvar::ado {
namespace {

constexpr std::size_t WarmPage = 4096;
// A transparent huge page: the kernel's unit of work when the C library asks for them.
constexpr std::size_t WarmPiece = std::size_t(2) << 20;
constexpr unsigned MaxWarmThreads = 3;

// Populating writable pages leaves their bytes alone whoever writes them meanwhile, and fails
// harmlessly on memory that was unmapped under it. Touching the pages would do neither, so a
// kernel without it gets no warming.
bool kernelPopulates() {
#ifdef MADV_POPULATE_WRITE
    static const bool yes = [] {
        alignas(WarmPage) static char probe[WarmPage];
        return madvise(probe, sizeof probe, MADV_POPULATE_WRITE) == 0;
    }();
    return yes;
#else
    return false;
#endif
}

}  // namespace

PageWarmer::PageWarmer(const std::vector<Range>& ranges) {
    std::size_t total = 0;
    for (const Range& r : ranges) total += r.bytes;
    if (total < MinBytes || !kernelPopulates()) return;
    for (const Range& r : ranges) {
        const auto b = reinterpret_cast<std::uintptr_t>(r.begin);
        const std::uintptr_t first = (b + WarmPage - 1) & ~(WarmPage - 1);
        const std::uintptr_t last = (b + r.bytes) & ~(WarmPage - 1);
        if (last <= first) continue;
        // Pieces end on huge-page boundaries so two threads never split one.
        for (std::uintptr_t at = (first + WarmPiece) & ~(WarmPiece - 1); at < last;) {
            const std::uintptr_t end = std::min<std::uintptr_t>(at + WarmPiece, last);
            pieces_.push_back({reinterpret_cast<char*>(at), std::size_t(end - at), double(end - b) / double(r.bytes)});
            at = end;
        }
    }
    // The filler reaches the same fraction of every range at once.
    std::stable_sort(pieces_.begin(), pieces_.end(), [](const Piece& x, const Piece& y) { return x.end < y.end; });
    const unsigned cores = std::max(std::thread::hardware_concurrency(), 2u);
    const std::size_t n = std::min<std::size_t>({MaxWarmThreads, cores - 1, pieces_.size()});
    try {
        for (std::size_t i = 0; i < n; ++i) threads_.emplace_back([this] { work(); });
    } catch (const std::system_error&) {
        // Fewer threads, or none: the filler faults the rest itself.
    }
}

PageWarmer::~PageWarmer() {
    stop_.store(true, std::memory_order_relaxed);
    for (std::thread& t : threads_) t.join();
}

void PageWarmer::work() {
#ifdef MADV_POPULATE_WRITE
    for (;;) {
        if (stop_.load(std::memory_order_relaxed)) return;
        const std::size_t i = nextPiece_.fetch_add(1, std::memory_order_relaxed);
        if (i >= pieces_.size()) return;
        const Piece& p = pieces_[i];
        if (p.end <= reached_.load(std::memory_order_relaxed)) continue;
        madvise(p.begin, p.bytes, MADV_POPULATE_WRITE);
    }
#endif
}

}  // namespace telvar::ado
