#pragma once
// Big buffers that are filled once from front to back (a file read whole, an inflated stream, a compressed
// one, a stream made from text) are backed by huge pages where the system allows it. The first touch of
// every 4 KB page costs a page fault, and under virtual machines a fault can cost more than ten
// microseconds: for a 20 MB stream that is more time than inflating it. With 2 MB pages the same bytes take
// a dozen faults.
#include <QByteArray>

namespace vorn {

// A buffer of `size` uninitialised bytes, backed by huge pages where the system allows it when it is big.
// Its allocation is rounded up (by less than a huge page, which is never touched unless the buffer grows
// into it) so that it can start on a huge-page boundary, and the advice covers the whole allocation: the
// allocator can then still grow it by moving its mapping instead of copying it (advice on a part would
// split the mapping and make every later growth a copy). Memory use hardly changes: pages still arrive
// only as they are touched. A hint: without transparent huge pages, or on other systems, it changes
// nothing.
QByteArray hugePageBuffer(qsizetype size);

// Advises huge pages for the whole huge pages inside the `size` bytes at `block` (memory of the caller's,
// small allocations to be cut from it), collapsing those that hold small pages already. A hint, as above.
void backWithHugePages(void *block, qsizetype size);

} // namespace vorn
