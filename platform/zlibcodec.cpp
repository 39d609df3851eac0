#include "platform/zlibcodec.h"

#include "framework/error.h"
#include "framework/hugepages.h"

#include <zlib.h>

#include <algorithm>

namespace vorn {

QByteArray zlibCompress(QByteArrayView data, int level)
{
    z_stream zs{};
    if (deflateInit(&zs, level) != Z_OK)
        throw Error(QStringLiteral("zlib: cannot start compression"));
    QByteArray out = hugePageBuffer(qsizetype(deflateBound(&zs, uLong(data.size()))));
    zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.data()));
    zs.next_out = reinterpret_cast<Bytef *>(out.data());
    // Feed in pieces that fit zlib's 32-bit counters.
    qsizetype inLeft = data.size();
    int rc;
    do {
        const uInt chunk = uInt(std::min<qsizetype>(inLeft, 1 << 30));
        zs.avail_in = chunk;
        inLeft -= chunk;
        zs.avail_out = uInt(std::min<qsizetype>(out.size() - qsizetype(zs.total_out), 1 << 30));
        rc = deflate(&zs, inLeft == 0 ? Z_FINISH : Z_NO_FLUSH);
    } while (rc == Z_OK || (rc == Z_BUF_ERROR && zs.avail_out > 0));
    const qsizetype produced = qsizetype(zs.total_out);
    deflateEnd(&zs);
    if (rc != Z_STREAM_END)
        throw Error(QStringLiteral("zlib: compression failed (%1)").arg(rc));
    out.resize(produced);
    return out;
}

QByteArray zlibInflate(QByteArrayView data, qsizetype maxSize)
{
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK)
        throw Error(QStringLiteral("zlib: cannot start decompression"));
    struct Guard {
        z_stream *z;
        ~Guard() { inflateEnd(z); }
    } guard{&zs};

    // Start from a guess based on the input and grow as the output really arrives. A large stream reserves
    // room for a high ratio at once (text often inflates twenty-fold): growing moves the buffer's mapping
    // to an address off the huge-page boundary, and the rest of the output then costs a fault per 4 KB.
    // Room never written costs no memory.
    constexpr qsizetype kMaxReserve = qsizetype(64) << 20;
    qsizetype cap = std::min<qsizetype>(maxSize, std::max<qsizetype>(4096, data.size() * 4));
    if (cap >= (qsizetype(2) << 20))
        cap =
            std::min<qsizetype>(maxSize, std::max<qsizetype>(cap, std::min<qsizetype>(data.size() * 32, kMaxReserve)));
    QByteArray out = hugePageBuffer(cap);
    zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.data()));
    qsizetype inLeft = data.size();
    qsizetype produced = 0;
    for (;;) {
        if (zs.avail_in == 0 && inLeft > 0) {
            const uInt chunk = uInt(std::min<qsizetype>(inLeft, 1 << 30));
            zs.avail_in = chunk;
            inLeft -= chunk;
        }
        if (produced == cap) {
            if (cap >= maxSize)
                throw Error(QStringLiteral("the data inflates to more than %1 bytes").arg(maxSize));
            cap = std::min<qsizetype>(maxSize, cap * 2);
            out.resize(cap); // moves the mapping, huge-page advice included, without copying
        }
        zs.next_out = reinterpret_cast<Bytef *>(out.data() + produced);
        zs.avail_out = uInt(std::min<qsizetype>(cap - produced, 1 << 30));
        const uInt before = zs.avail_out;
        const int rc = inflate(&zs, Z_NO_FLUSH);
        produced += qsizetype(before - zs.avail_out);
        if (rc == Z_STREAM_END)
            break;
        if (rc == Z_NEED_DICT || rc == Z_DATA_ERROR || rc == Z_MEM_ERROR)
            throw Error(QStringLiteral("the data is not a valid zlib stream (%1)")
                            .arg(QString::fromLatin1(zs.msg ? zs.msg : "damaged")));
        if (rc == Z_BUF_ERROR && zs.avail_in == 0 && inLeft == 0)
            throw Error(QStringLiteral("the zlib stream is truncated"));
    }
    if (zs.avail_in > 0 || inLeft > 0)
        throw Error(QStringLiteral("unexpected bytes after the zlib stream"));
    out.resize(produced);
    return out;
}

} // namespace vorn
