#pragma once

#include <cstdint>

namespace kvip::bench {

// Heap allocations made through operator new in this process so far.
std::uint64_t allocationCount();

} // namespace kvip::bench
