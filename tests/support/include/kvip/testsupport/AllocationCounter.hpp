#pragma once

#include <cstdint>

namespace kvip::testsupport {

// Heap allocations made through any form of operator new in this process so far. Linking the
// library KvipAllocationCounter replaces the program's global allocation functions, the whole
// family (plain, array, nothrow, aligned), so that whatever form a library allocates with is
// counted and freed by the matching form.
std::uint64_t allocationCount();

} // namespace kvip::testsupport
