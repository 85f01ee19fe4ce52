#pragma once

namespace telvar {

// Blocks up to 1 MB (long statements, row buffers, the driver's copies of them) stay with the
// process for reuse instead of going back to the system after each use: on a virtual machine a
// fresh page costs a fault and its zeroing every time, half of a restore's own work. Process-wide,
// set once; nothing where the C library has no such setting.
void keepLargeBlocks();

}  // namespace telvar
