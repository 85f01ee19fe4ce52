#pragma once
// Internal: faults the fresh memory a large result will be copied into on other threads, so the
// kernel's work of handing out and zeroing pages runs beside the thread that copies the rows
// instead of in front of it. Only the mapping changes: the bytes are left as they are.
#include <atomic>
#include <cstddef>
#include <thread>
#include <vector>

namespace telvar::ado {

class PageWarmer {
public:
    struct Range {
        char* begin;
        std::size_t bytes;
    };
    // Below this much fresh memory the threads cost more than the faults they save.
    static constexpr std::size_t MinBytes = std::size_t(1) << 20;

    // Starts warming the ranges, the same fraction of each at a time (the filler advances
    // through all of them at once), unless there are too few bytes to pay for it. The huge page
    // each range begins in is left to the filler, which is writing there already: two threads
    // faulting one huge page can both clear one.
    explicit PageWarmer(const std::vector<Range>& ranges);
    // Stops at the next piece and waits for the threads.
    ~PageWarmer();
    PageWarmer(const PageWarmer&) = delete;
    PageWarmer& operator=(const PageWarmer&) = delete;

    // The filler has reached this fraction (0 to 1) of every range: pieces behind it are skipped.
    void progress(double fraction) { reached_.store(fraction, std::memory_order_relaxed); }
    bool running() const { return !threads_.empty(); }

private:
    struct Piece {
        char* begin;
        std::size_t bytes;
        double end;   // fraction of its range warmed once this piece is
    };
    void work();
    std::vector<Piece> pieces_;
    std::atomic<std::size_t> nextPiece_{0};
    std::atomic<double> reached_{0};
    std::atomic<bool> stop_{false};
    std::vector<std::thread> threads_;
};

// The room a vector has reserved past its elements.
template <class T>
void addVectorRoom(std::vector<T>& v, std::vector<PageWarmer::Range>& out) {
    if (v.capacity() > v.size())
        out.push_back({reinterpret_cast<char*>(v.data() + v.size()), (v.capacity() - v.size()) * sizeof(T)});
}

}  // namespace telvar::ado
