#pragma once

#include <cstddef>
#include <vector>

namespace telvar {

// Blocks up to `bytes` (1 MB: long statements, row buffers, the driver's copies of them) stay with
// the process for reuse instead of going back to the system after each use, and up to
// `freeAtTop` stays free at a heap's top: on a virtual machine a fresh page costs a fault and its
// zeroing every time, half of a restore's own work. Process-wide; a later call only ever raises
// the sizes. Nothing where the C library has no such setting.
void keepLargeBlocks(std::size_t bytes = std::size_t(1) << 20, std::size_t freeAtTop = std::size_t(4) << 20);

// Gives the free memory of every heap back to the system, the other threads' heaps too, which
// the kept sizes above would hold for the rest of the session. The C library leaves the free top
// of a thread's heap alone: a thread that leaves a probe (`heapProbe`, its last allocation) has
// that top given back when the probe is freed here; the probes are freed either way.
void releaseFreeBlocks(const std::vector<void*>& probes = {});

// A block of the calling thread's heap for releaseFreeBlocks (null where there is nothing to give back).
void* heapProbe();

}  // namespace telvar
