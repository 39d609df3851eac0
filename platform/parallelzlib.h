#pragma once
// Streaming zlib compression (RFC 1950) that uses several cores with bounded memory. The input is cut into
// blocks; each block is deflated on its own, primed with the 32 KiB that precede it, and ends on a byte
// boundary, so the blocks joined in order form one ordinary zlib stream. Any zlib reader inflates it, the
// ratio is within a few bytes per block of a single-threaded run, and the bytes do not depend on the number
// of threads.
#include <QtGlobal>

#include <functional>
#include <memory>

namespace vorn {

struct ZlibStreamOptions {
    int level = 9;
    int threads = 0;               // 0: the number of cores, at most 8
    qsizetype blockSize = 1 << 20; // input bytes per block
};

// Fills `buffer` with up to `maxSize` bytes and returns how many; 0 at the end. Throws vorn::Error on failure.
using StreamReader = std::function<qint64(char *buffer, qint64 maxSize)>;
// Takes the next piece of output. Throws vorn::Error on failure.
using StreamWriter = std::function<void(const char *data, qint64 size)>;

// Compresses everything `read` gives into one zlib stream handed to `write` in order. Returns the number of
// input bytes. Memory: about four blocks per thread. `read` and `write` are called on the calling thread only.
qint64 zlibCompressStream(const StreamReader &read, const StreamWriter &write, const ZlibStreamOptions &options = {});

// Compresses one stream after another with the same threads and buffers, so that a caller with many
// streams (a build embeds many files) starts the threads, allocates the compression state and faults in
// the block buffers once rather than per stream. Each stream is compressed as zlibCompressStream does.
class ZlibCompressor {
public:
    explicit ZlibCompressor(const ZlibStreamOptions &options = {});
    ~ZlibCompressor();
    ZlibCompressor(const ZlibCompressor &) = delete;
    ZlibCompressor &operator=(const ZlibCompressor &) = delete;

    qint64 compress(const StreamReader &read, const StreamWriter &write);

private:
    struct Workers;
    qint64 compressWith(Workers &workers, const StreamReader &read, const StreamWriter &write);

    int m_level;
    qsizetype m_blockSize;
    int m_threads;
    std::unique_ptr<Workers> m_workers;
};

// The number of threads `threads` stands for (0: the cores, capped).
int zlibStreamThreads(int threads);

} // namespace vorn
