#include "framework/hugepages.h"

#ifdef Q_OS_LINUX
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <vector>
#endif

namespace vorn {

namespace {

constexpr qsizetype kHugePage = qsizetype(2) << 20;
// MADV_COLLAPSE: systems before Linux 6.1 (and the C library's headers of that time) do not know the
// request; they refuse it, leaving small pages where they are.
constexpr int kCollapse = 25;

// Advises every page that holds bytes of `buffer`.
void adviseHugePages(QByteArray &buffer)
{
#ifdef Q_OS_LINUX
    static const auto page = std::uintptr_t(::sysconf(_SC_PAGESIZE));
    const auto start = reinterpret_cast<std::uintptr_t>(buffer.data());
    const std::uintptr_t first = start / page * page;
    const std::uintptr_t end = (start + std::uintptr_t(buffer.size()) + page - 1) / page * page;
    ::madvise(reinterpret_cast<void *>(first), end - first, MADV_HUGEPAGE);
    // The allocator's own bookkeeping at the start has already brought in a small page, and a huge page is
    // only placed where none is: collapse the first huge page now.
    if (first % std::uintptr_t(kHugePage) == 0 && end - first >= std::uintptr_t(kHugePage))
        ::madvise(reinterpret_cast<void *>(first), std::size_t(kHugePage), kCollapse);
#else
    (void)buffer;
#endif
}

} // namespace

QByteArray hugePageBuffer(qsizetype size)
{
    if (size < kHugePage)
        return QByteArray(size, Qt::Uninitialized);
    // An allocation this big gets a memory mapping of its own, and the system starts a mapping whose length
    // is a whole number of huge pages on a huge-page boundary. The allocator and the byte array add a few
    // dozen bytes of their own, so asking for a little less than such a length makes the mapping exactly
    // that long, and the pages holding the bytes asked for are all of it.
    constexpr qsizetype kBookkeeping = 2048;
    const qsizetype whole = (size + kBookkeeping + kHugePage - 1) / kHugePage * kHugePage;
    QByteArray buffer(whole - kBookkeeping, Qt::Uninitialized);
    adviseHugePages(buffer);
    buffer.truncate(size); // keeps the allocation
    return buffer;
}

void backWithHugePages(void *block, qsizetype size)
{
#ifdef Q_OS_LINUX
    const auto start = reinterpret_cast<std::uintptr_t>(block);
    const std::uintptr_t first =
        (start + std::uintptr_t(kHugePage) - 1) / std::uintptr_t(kHugePage) * std::uintptr_t(kHugePage);
    const std::uintptr_t end = (start + std::uintptr_t(size)) / std::uintptr_t(kHugePage) * std::uintptr_t(kHugePage);
    if (end <= first)
        return;
    ::madvise(reinterpret_cast<void *>(first), end - first, MADV_HUGEPAGE);
    // A huge page is only placed where no small page is. Where one is already (the allocator's
    // bookkeeping), the 2 MB around it are collapsed into a huge page now; the system refuses that for
    // ranges without any page, which the advice covers as they are touched.
    static const auto page = std::uintptr_t(::sysconf(_SC_PAGESIZE));
    std::vector<unsigned char> resident((end - first) / page);
    if (::mincore(reinterpret_cast<void *>(first), end - first, resident.data()) != 0)
        return;
    const std::uintptr_t pagesPerHuge = std::uintptr_t(kHugePage) / page;
    for (std::uintptr_t at = 0; at < resident.size(); at += pagesPerHuge)
        if (std::any_of(resident.begin() + at, resident.begin() + at + pagesPerHuge,
                        [](unsigned char r) { return r & 1; }))
            ::madvise(reinterpret_cast<void *>(first + at * page), std::size_t(kHugePage), kCollapse);
#else
    (void)block;
    (void)size;
#endif
}

} // namespace vorn
