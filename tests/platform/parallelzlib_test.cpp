// Block-parallel zlib streams: one ordinary zlib stream whatever the number of threads, the same bytes for
// every thread count, and failures of the reader or the writer end the work cleanly.
#include "framework/error.h"
#include "platform/parallelzlib.h"
#include "platform/zlibcodec.h"

#include "qtprint.h"

#include <QByteArray>
#include <gtest/gtest.h>

#include <random>

using namespace vorn;

namespace {

QByteArray compressible(qsizetype size)
{
    QByteArray out;
    out.reserve(size);
    std::mt19937 random(7);
    static const char *words[] = {"patch ", "server ", "channel ", "launcher ", "map ", "data ", "\r\n"};
    while (out.size() < size)
        out += random() % 5 == 0 ? QByteArray::number(quint32(random()) % 1000) : QByteArray(words[random() % 7]);
    out.truncate(size);
    return out;
}

QByteArray compress(const QByteArray &input, int threads, qsizetype blockSize, qint64 *consumed = nullptr)
{
    qsizetype at = 0;
    QByteArray out;
    ZlibStreamOptions options;
    options.threads = threads;
    options.blockSize = blockSize;
    const qint64 n = zlibCompressStream(
        [&](char *buffer, qint64 max) {
            // Hand out odd-sized pieces: blocks must not depend on how the reader cuts its data.
            const qint64 n = std::min<qint64>({max, input.size() - at, 777});
            std::memcpy(buffer, input.constData() + at, size_t(n));
            at += qsizetype(n);
            return n;
        },
        [&](const char *data, qint64 size) { out.append(data, qsizetype(size)); }, options);
    if (consumed)
        *consumed = n;
    return out;
}

} // namespace

TEST(ParallelZlib, OneStreamTheSameForEveryThreadCount)
{
    const qsizetype block = 4096;
    for (qsizetype size :
         {qsizetype(0), qsizetype(1), qsizetype(100), block - 1, block, block + 1, 3 * block + 7, 40 * block}) {
        SCOPED_TRACE(size);
        const QByteArray input = compressible(size);
        qint64 consumed = -1;
        const QByteArray single = compress(input, 1, block, &consumed);
        EXPECT_EQ(consumed, size);
        EXPECT_EQ(single.left(2), QByteArray("\x78\xDA")); // level 9
        EXPECT_EQ(zlibInflate(single, size + 1), input);
        for (int threads : {2, 3, 8})
            EXPECT_EQ(compress(input, threads, block), single) << threads << " threads";
    }
}

TEST(ParallelZlib, RatioStaysThatOfOneStream)
{
    const QByteArray input = compressible(2 << 20);
    const QByteArray blocks = compress(input, 2, 64 << 10);
    const QByteArray whole = zlibCompress(input, 9);
    // Every block starts with the 32 KiB before it, so only the block ends cost a few bytes.
    EXPECT_LT(double(blocks.size()), double(whole.size()) * 1.01 + 32 * 8);
    // A tiny input comes out exactly as zlib's own single-call compression.
    EXPECT_EQ(compress("hello hello hello", 2, 1 << 20), zlibCompress("hello hello hello", 9));
}

TEST(ParallelZlib, ReaderAndWriterFailuresEndTheWork)
{
    const QByteArray input = compressible(1 << 20);
    for (int threads : {1, 2}) {
        qsizetype at = 0;
        ZlibStreamOptions options;
        options.threads = threads;
        options.blockSize = 8192;
        auto read = [&](char *buffer, qint64 max) -> qint64 {
            if (at > 300000)
                throw Error(QStringLiteral("disk gone"));
            const qint64 n = std::min<qint64>(max, input.size() - at);
            std::memcpy(buffer, input.constData() + at, size_t(n));
            at += qsizetype(n);
            return n;
        };
        EXPECT_THROW(zlibCompressStream(
                         read, [](const char *, qint64) {}, options),
                     Error);
        at = 0;
        qint64 written = 0;
        EXPECT_THROW(zlibCompressStream(
                         read,
                         [&](const char *, qint64 n) {
                             written += n;
                             if (written > 20000)
                                 throw Error(QStringLiteral("disk full"));
                         },
                         options),
                     Error);
    }
}

// One compressor serves many streams (a build's entries): each comes out as it would alone, also after a
// stream that failed half-way with blocks still in the workers.
TEST(ParallelZlib, CompressorReusedAcrossStreams)
{
    const QByteArray first = compressible(300000), second = compressible(77777).toUpper();
    for (int threads : {1, 2}) {
        SCOPED_TRACE(threads);
        ZlibStreamOptions options;
        options.threads = threads;
        options.blockSize = 8192;
        ZlibCompressor compressor(options);
        auto run = [&](const QByteArray &input, qsizetype failAt) {
            qsizetype at = 0;
            QByteArray out;
            compressor.compress(
                [&](char *buffer, qint64 max) -> qint64 {
                    if (at >= failAt)
                        throw Error(QStringLiteral("disk gone"));
                    const qint64 n = std::min<qint64>(max, input.size() - at);
                    std::memcpy(buffer, input.constData() + at, size_t(n));
                    at += qsizetype(n);
                    return n;
                },
                [&](const char *data, qint64 size) { out.append(data, qsizetype(size)); });
            return out;
        };
        EXPECT_EQ(run(first, first.size() + 1), compress(first, threads, 8192));
        EXPECT_THROW(run(first, 150000), Error);
        EXPECT_EQ(run(second, second.size() + 1), compress(second, threads, 8192));
        EXPECT_EQ(run(first, first.size() + 1), compress(first, threads, 8192));
    }
}
