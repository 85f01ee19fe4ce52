#pragma once
// Internal: the CRC-32 of the row files (zlib's, the same numbers), folded with carry-less
// multiplication where the processor has it: zlib's byte tables took a tenth of a backup's CPU.
#include <cstddef>
#include <cstdint>

namespace telvar::ado {

// The running checksum `crc` (0 to start) carried over `n` more bytes, as zlib's crc32_z.
std::uint32_t crc32Update(std::uint32_t crc, const void* data, std::size_t n);

}  // namespace telvar::ado
