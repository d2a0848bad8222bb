/*
 * Keeps the live heap bytes and their high-water mark in two atomics, which the allocation
 * operators update and the query functions read.
 */
#include "HeapPeak.hpp"

#include <atomic>
#include <cstdlib>
#include <malloc.h>
#include <new>

namespace {
std::atomic<std::size_t> inUse{0};
std::atomic<std::size_t> peak{0};
} // namespace

std::size_t kvip::bench::heapInUse() {
    return inUse.load();
}
std::size_t kvip::bench::heapPeak() {
    return peak.load();
}
void kvip::bench::resetHeapPeak() {
    // Restarts from the bytes still held, so that the next peak includes them.
    peak.store(inUse.load());
}

// Replacements of the global allocation functions that follow the bytes in use (as malloc
// really reserved them); every other form forwards here.
void* operator new(std::size_t size) {
    // malloc(0) may return null, which would pass for a failure below.
    void* memory = std::malloc(size == 0 ? 1 : size);
    if (!memory)
        throw std::bad_alloc();
    const std::size_t now =
        inUse.fetch_add(malloc_usable_size(memory)) + malloc_usable_size(memory);
    // A failed exchange reloads `seen`, so the loop ends once another thread has stored a peak at
    // least as high.
    for (std::size_t seen = peak.load(); now > seen && !peak.compare_exchange_weak(seen, now);) {
    }
    return memory;
}
void* operator new[](std::size_t size) {
    return ::operator new(size);
}
void operator delete(void* memory) noexcept {
    // The block's size can only be read before it is freed.
    if (memory)
        inUse.fetch_sub(malloc_usable_size(memory));
    std::free(memory);
}
void operator delete[](void* memory) noexcept {
    ::operator delete(memory);
}
void operator delete(void* memory, std::size_t) noexcept {
    ::operator delete(memory);
}
void operator delete[](void* memory, std::size_t) noexcept {
    ::operator delete(memory);
}
