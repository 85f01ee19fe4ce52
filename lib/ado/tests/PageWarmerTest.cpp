#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>

#include "PageWarmer.h"

using namespace telvar::ado;

// The warming threads fault pages in while the filler writes the same pages: no byte it wrote
// may change, and the pages it has not reached yet read as zeros.
TEST(PageWarmerTest, LeavesTheBytesBeingWrittenAsTheyAre) {
    constexpr std::size_t Bytes = std::size_t(48) << 20;
    std::unique_ptr<char, decltype(&std::free)> block(static_cast<char*>(std::calloc(Bytes, 1)), &std::free);
    ASSERT_TRUE(block);
    char* p = block.get();
    {
        // Two ranges filled side by side, as a block's columns are; the ranges start and end
        // off page boundaries.
        const std::size_t half = Bytes / 2 - 1000;
        PageWarmer warmer({{p + 3, half}, {p + Bytes / 2 + 5, half}});
        for (std::size_t i = 0; i < half / 2; ++i) {
            p[3 + i] = char(i % 251 + 1);
            p[Bytes / 2 + 5 + i] = char(i % 241 + 1);
            if (i % (1 << 20) == 0) warmer.progress(double(i) / double(half));
        }
    }
    const std::size_t half = Bytes / 2 - 1000;
    std::size_t wrong = 0;
    for (std::size_t i = 0; i < half; ++i) {
        wrong += p[3 + i] != (i < half / 2 ? char(i % 251 + 1) : 0);
        wrong += p[Bytes / 2 + 5 + i] != (i < half / 2 ? char(i % 241 + 1) : 0);
    }
    EXPECT_EQ(wrong, 0u);
}

TEST(PageWarmerTest, StartsNoThreadForLittleMemory) {
    std::vector<char> small(PageWarmer::MinBytes - 1);
    PageWarmer warmer({{small.data(), small.size()}});
    EXPECT_FALSE(warmer.running());
}
