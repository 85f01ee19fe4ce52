/*
 * Computes zlib's CRC-32 by two routes that give the same number, so a running checksum may pass
 * from one to the other. On x86-64 processors with the needed instructions, the whole 16-byte
 * blocks of an input of 64 bytes or more are folded, and zlib takes the tail; otherwise zlib takes
 * everything.
 */
#include "Checksum.h"

#include <zlib.h>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace telvar::ado {
namespace {

std::uint32_t zlibCrc(std::uint32_t crc, const unsigned char* p, std::size_t n) {
    // The _z form takes a size_t length, so a block above 4 GB is not cut short.
    return std::uint32_t(::crc32_z(crc, p, n));
}

#if defined(__x86_64__)
// Folds whole 16-byte blocks (at least four) into the reflected register `crc` (no inversions):
// four lanes of 128 bits a cache line, then one lane, then 64 and 32 bits and a Barrett reduction.
#define TELVAR_CLMUL __attribute__((target("pclmul,sse4.1")))
// An unaligned load: the data may start at any address.
TELVAR_CLMUL inline __m128i load(const unsigned char* q) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(q)); }
// Multiplies the low halves together and the high halves together, then joins them. This carries a
// lane forward; the caller XORs in the data it lands on.
TELVAR_CLMUL inline __m128i step(__m128i x, __m128i k) {
    return _mm_xor_si128(_mm_clmulepi64_si128(x, k, 0x00), _mm_clmulepi64_si128(x, k, 0x11));
}
TELVAR_CLMUL std::uint32_t fold(std::uint32_t crc, const unsigned char* p, std::size_t n) {
    // The checksum so far enters by XOR over the first four bytes, which is how earlier data acts
    // on what follows.
    __m128i x1 = _mm_xor_si128(load(p), _mm_cvtsi32_si128(int(crc)));
    __m128i x2 = load(p + 16), x3 = load(p + 32), x4 = load(p + 48);
    p += 64;
    n -= 64;
    const __m128i k12 = _mm_set_epi64x(0x1c6e41596, 0x154442bd4);
    while (n >= 64) {
        x1 = _mm_xor_si128(step(x1, k12), load(p));
        x2 = _mm_xor_si128(step(x2, k12), load(p + 16));
        x3 = _mm_xor_si128(step(x3, k12), load(p + 32));
        x4 = _mm_xor_si128(step(x4, k12), load(p + 48));
        p += 64;
        n -= 64;
    }
    const __m128i k34 = _mm_set_epi64x(0x0ccaa009e, 0x1751997d0);
    // The lanes are joined in data order, each carried 16 bytes on to meet the next.
    x1 = _mm_xor_si128(step(x1, k34), x2);
    x1 = _mm_xor_si128(step(x1, k34), x3);
    x1 = _mm_xor_si128(step(x1, k34), x4);
    // Needs a length that is a multiple of 16, as bytes left over here would be dropped: 112 bytes
    // leave 48 after the first load, so three rounds.
    while (n >= 16) {
        x1 = _mm_xor_si128(step(x1, k34), load(p));
        p += 16;
        n -= 16;
    }
    // 128 -> 64 bits, with 32 zero bits appended.
    x1 = _mm_xor_si128(_mm_srli_si128(x1, 8), _mm_clmulepi64_si128(k34, x1, 0x01));
    const __m128i mask = _mm_set_epi32(0, 0, 0, -1);
    const __m128i k5 = _mm_set_epi64x(0, 0x163cd6124);
    x1 = _mm_xor_si128(_mm_srli_si128(x1, 4), _mm_clmulepi64_si128(_mm_and_si128(x1, mask), k5, 0x00));
    // Barrett reduction by the polynomial and its quotient.
    const __m128i poly = _mm_set_epi64x(0x1f7011641, 0x1db710641);
    __m128i t = _mm_clmulepi64_si128(_mm_and_si128(x1, mask), poly, 0x10);
    t = _mm_clmulepi64_si128(_mm_and_si128(t, mask), poly, 0x00);
    return std::uint32_t(_mm_extract_epi32(_mm_xor_si128(x1, t), 1));
}

bool hasClmul() {
    // Asked once and kept. Both features are required, as the last extraction in fold() is an
    // SSE4.1 instruction.
    static const bool has = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
    return has;
}
#endif

}  // namespace

std::uint32_t crc32Update(std::uint32_t crc, const void* data, std::size_t n) {
    auto p = static_cast<const unsigned char*>(data);
#if defined(__x86_64__)
    if (n >= 64 && hasClmul()) {
        // For 100 bytes this gives 96, leaving 4 for zlib.
        const std::size_t blocks = n & ~std::size_t(15);
        // zlib keeps its checksum inverted between calls and fold() works on the plain register,
        // hence an inversion on each side.
        crc = ~fold(~crc, p, blocks);
        p += blocks;
        n -= blocks;
    }
#endif
    return zlibCrc(crc, p, n);
}

}  // namespace telvar::ado
