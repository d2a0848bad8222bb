#pragma once

#include <cstddef>

namespace kvip::bench {

// Bytes held through operator new: now, and the most since the last resetHeapPeak().
std::size_t heapInUse();
std::size_t heapPeak();
void resetHeapPeak();

} // namespace kvip::bench
