/*
 * Replaces the global operator new and delete of the program it is linked into, so that
 * allocations can be counted. Every form of new goes through allocate(), which adds one to a
 * shared atomic counter and takes memory from the C heap; every form of delete gives it back with
 * free(). Callers read allocationCount() before and after a piece of code and compare.
 */
#include "kvip/testsupport/AllocationCounter.hpp"

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

// In a file of its own: inlined into a caller, the compiler pairs the malloc() below with the
// caller's delete expression and warns of a mismatch it cannot see through.
namespace {

// Constant-initialised, so it is ready even for static constructors that allocate before main().
// Relaxed order is enough, as no other data is published through it.
std::atomic<std::uint64_t> allocations{0};

// Counts the attempt before making it, so a failed allocation is counted too. Returns null on
// failure and leaves the reaction to the caller.
void* allocate(std::size_t size, std::size_t alignment) noexcept {
    allocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which would look like running out of memory.
    size = size == 0 ? 1 : size;
    // malloc already aligns for max_align_t; only stricter requests need the other call. There 100
    // bytes at alignment 64 become (100 + 63) / 64 * 64 = 128.
    if (alignment <= alignof(std::max_align_t)) {
        return std::malloc(size);
    }
    // aligned_alloc wants a multiple of the alignment.
    return std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
}
void* allocateOrThrow(std::size_t size, std::size_t alignment) {
    if (void* memory = allocate(size, alignment)) {
        return memory;
    }
    // The ordinary forms of new must not return null, since callers do not test for it.
    throw std::bad_alloc();
}
constexpr std::size_t plain = alignof(std::max_align_t);
std::size_t alignment(std::align_val_t align) {
    return static_cast<std::size_t>(align);
}

} // namespace

// A running total that deletes do not lower and nothing resets, so only differences are
// meaningful. Other threads' allocations are included; direct calls to malloc() are not.
std::uint64_t kvip::testsupport::allocationCount() {
    return allocations.load(std::memory_order_relaxed);
}

void* operator new(std::size_t size) {
    return allocateOrThrow(size, plain);
}
void* operator new[](std::size_t size) {
    return allocateOrThrow(size, plain);
}
// The nothrow forms pass null on instead of throwing, as their callers expect.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return allocate(size, plain);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return allocate(size, plain);
}
// Chosen by the compiler for types aligned more strictly than plain new guarantees.
void* operator new(std::size_t size, std::align_val_t align) {
    return allocateOrThrow(size, alignment(align));
}
void* operator new[](std::size_t size, std::align_val_t align) {
    return allocateOrThrow(size, alignment(align));
}
void* operator new(std::size_t size, std::align_val_t align, const std::nothrow_t&) noexcept {
    return allocate(size, alignment(align));
}
void* operator new[](std::size_t size, std::align_val_t align, const std::nothrow_t&) noexcept {
    return allocate(size, alignment(align));
}

// Every form above allocates with malloc or aligned_alloc, so every form of delete frees.
void operator delete(void* memory) noexcept {
    std::free(memory);
}
void operator delete[](void* memory) noexcept {
    std::free(memory);
}
// The size is not needed, because free() knows the block from its address.
void operator delete(void* memory, std::size_t) noexcept {
    std::free(memory);
}
void operator delete[](void* memory, std::size_t) noexcept {
    std::free(memory);
}
void operator delete(void* memory, const std::nothrow_t&) noexcept {
    std::free(memory);
}
void operator delete[](void* memory, const std::nothrow_t&) noexcept {
    std::free(memory);
}
void operator delete(void* memory, std::align_val_t) noexcept {
    std::free(memory);
}
void operator delete[](void* memory, std::align_val_t) noexcept {
    std::free(memory);
}
void operator delete(void* memory, std::size_t, std::align_val_t) noexcept {
    std::free(memory);
}
void operator delete[](void* memory, std::size_t, std::align_val_t) noexcept {
    std::free(memory);
}
// The nothrow forms of delete run when a constructor throws inside a nothrow new expression.
void operator delete(void* memory, std::align_val_t, const std::nothrow_t&) noexcept {
    std::free(memory);
}
void operator delete[](void* memory, std::align_val_t, const std::nothrow_t&) noexcept {
    std::free(memory);
}
