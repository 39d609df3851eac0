#include "cli/workingmemory.h"

#if defined(__linux__) && defined(__GLIBC__)
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#endif

namespace vorn::cli {

#if defined(__linux__) && defined(__GLIBC__)

namespace {

constexpr int kPopulateWrite = 23;                           // MADV_POPULATE_WRITE, Linux 5.14
constexpr qsizetype kLargestHeapBlock = qsizetype(32) << 20; // the C library's cap on the mapping threshold

void populate(void *block, qsizetype size)
{
    static const auto page = std::uintptr_t(::sysconf(_SC_PAGESIZE));
    const auto start = reinterpret_cast<std::uintptr_t>(block);
    const std::uintptr_t first = (start + page - 1) / page * page;
    const std::uintptr_t end = (start + std::uintptr_t(size)) / page * page;
    if (end > first)
        ::madvise(reinterpret_cast<void *>(first), end - first, kPopulateWrite); // refused before 5.14
}

} // namespace

void keepWorkingMemory()
{
    ::mallopt(M_TRIM_THRESHOLD, int(kLargestHeapBlock) * 32);
}

void prefaultWorkingMemory(qsizetype bytes)
{
    // Blocks taken from the heap, faulted in and given back stay with the heap (see keepWorkingMemory) as
    // one free region, from which the following allocations are cut. Big buffers stay mappings of their
    // own otherwise: they grow without copying.
    ::mallopt(M_MMAP_THRESHOLD, int(kLargestHeapBlock));
    void *blocks[64];
    int count = 0;
    for (qsizetype left = bytes; left > 0 && count < 64; left -= kLargestHeapBlock / 2) {
        const qsizetype size = std::min(left, kLargestHeapBlock / 2);
        void *block = std::malloc(size_t(size));
        if (!block)
            break;
        populate(block, size);
        blocks[count++] = block;
    }
    while (count > 0)
        std::free(blocks[--count]);
    ::mallopt(M_MMAP_THRESHOLD, kOwnMappingBytes);
}

#else

void keepWorkingMemory() {}
void prefaultWorkingMemory(qsizetype) {}

#endif

} // namespace vorn::cli
