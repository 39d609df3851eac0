#include "cli/workingmemory.h"

#include "framework/hugepages.h"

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
    qsizetype sizes[64];
    int count = 0;
    for (qsizetype left = bytes; left > 0 && count < 64; left -= kLargestHeapBlock / 2) {
        sizes[count] = std::min(left, kLargestHeapBlock / 2);
        blocks[count] = std::malloc(size_t(sizes[count]));
        if (!blocks[count])
            break;
        ++count;
    }
    if (count == 0)
        return;
    // The blocks follow one another in the heap. Under virtual machines that shadow the page tables, the
    // program's first touch of a small page costs a fault even after faulting it in: huge pages cost one
    // per 2 MB.
    auto *const begin = static_cast<char *>(blocks[0]);
    backWithHugePages(begin, static_cast<char *>(blocks[count - 1]) + sizes[count - 1] - begin);
    for (int i = 0; i < count; ++i)
        populate(blocks[i], sizes[i]);
    while (count > 0)
        std::free(blocks[--count]);
    ::mallopt(M_MMAP_THRESHOLD, kOwnMappingBytes);
}

#else

void keepWorkingMemory() {}
void prefaultWorkingMemory(qsizetype) {}

#endif

} // namespace vorn::cli
