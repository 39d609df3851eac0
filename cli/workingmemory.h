#pragma once
// Working memory for the commands that build a large model and throw it away when they exit (list decode
// and encode). Such a command touches tens of megabytes of fresh memory in small pieces, and the first
// touch of every page costs a page fault: under virtual machines a fault costs over ten microseconds,
// which for a large list is more than parsing it. Asking the system for the pages in one request
// (MADV_POPULATE_WRITE) costs a fraction of that, and huge pages take one fault per 2 MB where a virtual
// machine still faults on the program's first touch of every small page. Hints: on systems without them,
// they change nothing.
#include <QtGlobal>

namespace vorn::cli {

// Allocations from this size on are mappings of their own, handed back to the system when freed (both
// programs set it at their start: see returnBigBuffersWhenFreed).
constexpr int kOwnMappingBytes = 64 << 10;

// Keeps the heap memory the command frees for its later allocations instead of handing it back to the
// system, so that memory faulted in once serves the whole command. Called once at the start of such a
// command.
void keepWorkingMemory();

// Makes sure that the next `bytes` of small allocations find memory already faulted in.
void prefaultWorkingMemory(qsizetype bytes);

} // namespace vorn::cli
