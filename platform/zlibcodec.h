#pragma once
// One-shot zlib (RFC 1950) compression of memory buffers, with a bound on what inflating may produce.
#include <QByteArray>
#include <QByteArrayView>

namespace vorn {

// Compresses into one zlib stream; level -1 is zlib's default (6), 9 the best.
QByteArray zlibCompress(QByteArrayView data, int level = -1);

// Inflates one zlib stream. Throws Error when the data is not a zlib stream, is damaged or truncated,
// has bytes after the stream's end, or would inflate to more than maxSize bytes. Memory grows with the
// output actually produced, never with a size the data claims.
QByteArray zlibInflate(QByteArrayView data, qsizetype maxSize);

} // namespace vorn
