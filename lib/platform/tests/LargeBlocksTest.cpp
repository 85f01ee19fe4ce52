#include "LargeBlocks.h"

#include <QFile>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

using namespace telvar;

namespace {

// The process's own resident memory in KB (mapped files left out).
long anonimaKB() {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& l : f.readAll().split('\n'))
        if (l.startsWith("RssAnon:")) return l.mid(8).trimmed().split(' ').value(0).toLong();
    return -1;
}

} // namespace

#if defined(__GLIBC__)
// With large blocks kept, a thread's heap keeps at its top what the thread freed; the thread's
// probe gives it back, which trimming alone does not.
TEST(LargeBlocks, AThreadsProbeGivesItsHeapsFreedTopBack) {
    keepLargeBlocks(std::size_t(32) << 20, std::size_t(64) << 20);  // as printing keeps them
    constexpr int kBloques = 24 * 1024;  // 24 MB of 1 KB blocks
    const auto hilo = [&](std::vector<void*>& probes) {
        std::thread t([&] {
            std::vector<void*> bloques;
            for (int i = 0; i < kBloques; ++i) {
                bloques.push_back(std::malloc(1024));
                std::memset(bloques.back(), 1, 1024);
            }
            for (void* b : bloques) std::free(b);
            probes.push_back(heapProbe());
        });
        t.join();
    };
    std::vector<void*> probes;
    const long antes = anonimaKB();
    hilo(probes);
    releaseFreeBlocks();
    EXPECT_GT(anonimaKB() - antes, 16 * 1024);  // kept
    releaseFreeBlocks(probes);
    EXPECT_LT(anonimaKB() - antes, 4 * 1024);
}
#endif
